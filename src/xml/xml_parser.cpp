#include "xml/xml_parser.h"

#include <expat.h>

#include <algorithm>
#include <exception>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/errors.h"
#include "platform/text_codec.h"
#include "xml/xml_load_error.h"

namespace nx {

namespace {

constexpr size_t kChunk = size_t{1} << 18;
// Expat (2.5) scans a token that a chunk leaves unfinished again from its start with every later
// chunk, so a single token of n bytes read in fixed chunks costs n^2 / kChunk. Each chunk is
// therefore at least as large as the unfinished part before it: the rescans then add up to at
// most twice the token, and the buffer stays below twice the token plus one chunk.
constexpr size_t kMaxChunk = size_t{1} << 30;  // expat counts its buffer in int

struct ParserFree {
  void operator()(XML_Parser p) const { XML_ParserFree(p); }
};

// Builds the tree from the parser's events. Texts arrive in pieces (at line ends, entity
// references, chunk borders) and are joined before they become a node.
class Builder {
 public:
  Builder(XML_Parser parser, uint64_t contentLimit) : parser_(parser), limit_(contentLimit) {
    XML_SetUserData(parser, this);
    XML_SetElementHandler(parser, &Builder::onStart, &Builder::onEnd);
    XML_SetCharacterDataHandler(parser, &Builder::onText);
    XML_SetCdataSectionHandler(parser, &Builder::onCdataStart, &Builder::onCdataEnd);
    XML_SetCommentHandler(parser, &Builder::onComment);
    XML_SetProcessingInstructionHandler(parser, &Builder::onPi);
    XML_SetXmlDeclHandler(parser, &Builder::onDeclaration);
    XML_SetUnknownEncodingHandler(parser, &Builder::onUnknownEncoding, this);
    // A document never makes us read anything else: a reference to an external entity is an
    // error, and so is one the parser had to skip because its declaration was not read.
    XML_SetExternalEntityRefHandler(parser, &Builder::onExternalEntity);
    XML_SetSkippedEntityHandler(parser, &Builder::onSkippedEntity);
  }

  XmlTree tree;
  std::exception_ptr failure;   // thrown inside a handler, rethrown once the parser has stopped
  std::string reason;           // our own reason when a handler stopped the parser
  std::string declared;         // the declaration's encoding
  std::string unknownEncoding;  // the name the parser asked us to convert
  std::unique_ptr<TextCodec> codec;

  bool insideRoot() const { return !open_.empty(); }
  std::string_view innermost() const { return tree.name(open_.back().element); }

 private:
  struct Open {
    XmlTree::Id element;
    XmlTree::Id last;  // its last child so far
  };

  template <typename F>
  void guarded(F&& f) {
    if (failure) return;
    try {
      f();
    } catch (...) {
      failure = std::current_exception();
      XML_StopParser(parser_, XML_FALSE);
    }
  }

  void stop(std::string why) {
    reason = std::move(why);
    XML_StopParser(parser_, XML_FALSE);
  }

  // False, and the parser stopped, once `held` bytes of names and texts pass the limit.
  bool within(uint64_t held) {
    if (held <= limit_) return true;
    stop("Das Dokument enthält mehr als " + std::to_string(limit_ >> 20) +
         " MiB Namen und Texte; so große Dokumente werden nicht gelesen.");
    return false;
  }

  void add(NodeKind kind, std::string_view name, std::string_view value) {
    content_ += name.size() + value.size();
    if (!within(content_)) return;
    Open& top = open_.back();
    top.last = tree.append(top.element, top.last, kind, name, value);
  }

  // Whitespace between elements carries no meaning and is no node; CDATA always is one.
  void flush() {
    if (pending_.empty()) return;
    for (char c : pending_) {
      if (c != ' ' && c != '\n' && c != '\t' && c != '\r') {
        add(NodeKind::Text, {}, pending_);
        break;
      }
    }
    pending_.clear();
  }

  static Builder& of(void* data) { return *static_cast<Builder*>(data); }

  static void XMLCALL onStart(void* data, const XML_Char* name, const XML_Char**) {
    Builder& b = of(data);
    b.guarded([&] {
      // Said as it is: the tree could not hold it, but memory has not run out.
      if (std::char_traits<char>::length(name) > XmlTree::kMaxNameLength) {
        b.stop("Ein Elementname ist länger als 16 MiB; so lange Namen werden nicht gelesen.");
        return;
      }
      if (b.open_.size() >= kMaxDepth) {
        b.stop("Das Dokument ist tiefer als " + std::to_string(kMaxDepth) +
               " Ebenen verschachtelt; so tiefe Dokumente werden nicht gelesen.");
        return;
      }
      if (b.open_.empty()) {
        XmlTree::Id root =
            b.tree.append(XmlTree::kNone, XmlTree::kNone, NodeKind::Element, name, {});
        b.tree.setRoot(root);
        b.open_.push_back({root, XmlTree::kNone});
        return;
      }
      b.flush();
      b.add(NodeKind::Element, name, {});
      b.open_.push_back({b.open_.back().last, XmlTree::kNone});
    });
  }

  static void XMLCALL onEnd(void* data, const XML_Char*) {
    Builder& b = of(data);
    b.guarded([&] {
      b.flush();
      b.open_.pop_back();
    });
  }

  static void XMLCALL onText(void* data, const XML_Char* s, int length) {
    Builder& b = of(data);
    b.guarded([&] {
      const auto more = static_cast<size_t>(length);
      if (b.within(b.content_ + b.pending_.size() + more)) b.pending_.append(s, more);
    });
  }

  static void XMLCALL onCdataStart(void* data) {
    Builder& b = of(data);
    b.guarded([&] { b.flush(); });
  }

  static void XMLCALL onCdataEnd(void* data) {
    Builder& b = of(data);
    b.guarded([&] {
      b.add(NodeKind::Cdata, {}, b.pending_);
      b.pending_.clear();
    });
  }

  static void XMLCALL onComment(void* data, const XML_Char* text) {
    Builder& b = of(data);
    if (!b.insideRoot()) return;  // before or after the document element: no one's child
    b.guarded([&] {
      b.flush();
      b.add(NodeKind::Comment, {}, text);
    });
  }

  static void XMLCALL onPi(void* data, const XML_Char* target, const XML_Char* text) {
    Builder& b = of(data);
    if (!b.insideRoot()) return;
    b.guarded([&] {
      b.flush();
      b.add(NodeKind::Pi, target, text);
    });
  }

  static void XMLCALL onDeclaration(void* data, const XML_Char*, const XML_Char* encoding, int) {
    Builder& b = of(data);
    b.guarded([&] { b.declared = encoding != nullptr ? encoding : ""; });
  }

  static int XMLCALL onExternalEntity(XML_Parser, const XML_Char*, const XML_Char*, const XML_Char*,
                                      const XML_Char*) {
    return XML_STATUS_ERROR;
  }

  static void XMLCALL onSkippedEntity(void* data, const XML_Char* name, int parameter) {
    Builder& b = of(data);
    b.guarded([&] {
      b.stop(std::string(parameter ? "Die Parameter-Entität \"%" : "Die Entität \"") + name +
             "\" ist nicht deklariert, oder ihre Deklaration wurde nicht gelesen.");
    });
  }

  static int XMLCALL convert(void* data, const char* s) {
    const TextCodec& codec = *static_cast<const TextCodec*>(data);
    return codec.decode(s, codec.lengthOf(static_cast<unsigned char>(*s)));
  }

  static int XMLCALL onUnknownEncoding(void* data, const XML_Char* name, XML_Encoding* info) {
    Builder& b = of(data);
    b.unknownEncoding = name;
    try {
      b.codec = TextCodec::open(name);
    } catch (...) {
      b.codec.reset();
    }
    if (!b.codec) return XML_STATUS_ERROR;
    for (int i = 0; i < 256; ++i) {
      char byte = static_cast<char>(i);
      int length = b.codec->lengthOf(static_cast<unsigned char>(i));
      info->map[i] = length == 1 ? b.codec->decode(&byte, 1) : length == 0 ? -1 : -length;
    }
    info->data = b.codec.get();
    info->convert = &Builder::convert;
    info->release = nullptr;
    return XML_STATUS_OK;
  }

  XML_Parser parser_;
  std::vector<Open> open_;
  std::string pending_;
  uint64_t limit_;
  uint64_t content_ = 0;
};

}  // namespace

XmlTree parseDocument(ByteSource& source, uint64_t contentLimit) {
  std::unique_ptr<XML_ParserStruct, ParserFree> parser(XML_ParserCreate(nullptr));
  if (!parser) throw loadError("Nicht genügend Speicher.", 0, {});
  XML_Parser p = parser.get();
  Builder builder(p, contentLimit);
  std::string head;  // the first bytes, to tell the form of the file for the excerpt
  XML_Status status = XML_STATUS_OK;
  uint64_t fed = 0;
  size_t chunk = kChunk;
  for (bool last = false; !last && status == XML_STATUS_OK;) {
    void* buffer = XML_GetBuffer(p, static_cast<int>(chunk));
    if (buffer == nullptr) throw loadError("Nicht genügend Speicher.", 0, {});
    size_t got = source.read(static_cast<char*>(buffer), chunk);
    if (head.size() < 4) head.append(static_cast<char*>(buffer), std::min<size_t>(got, 4));
    last = got == 0;
    fed += got;
    status = XML_ParseBuffer(p, static_cast<int>(got), last);
    // Where the parser stopped: the start of the token it could not finish.
    XML_Index parsed = XML_GetCurrentByteIndex(p);
    uint64_t unfinished = parsed >= 0 ? fed - static_cast<uint64_t>(parsed) : 0;
    chunk = std::clamp<size_t>(static_cast<size_t>(std::min<uint64_t>(unfinished, kMaxChunk)),
                               kChunk, kMaxChunk);
  }
  if (status == XML_STATUS_OK) return std::move(builder.tree);

  if (builder.failure) {
    try {
      std::rethrow_exception(builder.failure);
    } catch (const std::bad_alloc&) {
      throw loadError("Nicht genügend Speicher.", 0, {});
    }
  }
  XML_Error code = XML_GetErrorCode(p);
  std::string reason = builder.reason;
  if (reason.empty()) {
    if (code == XML_ERROR_NO_ELEMENTS && builder.insideRoot()) {
      reason = "Die Datei endet, bevor das Element \"" + std::string(builder.innermost()) +
               "\" geschlossen ist.";
    } else if (code == XML_ERROR_UNKNOWN_ENCODING && !builder.unknownEncoding.empty()) {
      reason = "Die Codierung \"" + builder.unknownEncoding +
               "\" ist diesem System nicht bekannt oder kann nicht gelesen werden.";
    } else {
      reason = parserReason(code);
    }
  }
  uint64_t line = XML_GetCurrentLineNumber(p);
  // A codec the parser refused did not read the file; the declaration was read as ASCII.
  SourceForm form = builder.codec && code != XML_ERROR_UNKNOWN_ENCODING
                        ? SourceForm{SourceForm::Codec, builder.codec.get()}
                        : formOf(head, builder.declared);
  throw loadError(reason, static_cast<int64_t>(line), sourceLine(source, line, form));
}

}  // namespace nx
