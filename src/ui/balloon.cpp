/*
 * A warning balloon with an icon and a bold title over a text, painted in tooltip colours. It
 * ignores the mouse and never takes focus, so the cell beneath it keeps working. It stays hidden
 * until showBeside fills it and places it beside an anchor rectangle.
 */
#include "ui/balloon.h"

#include <QGridLayout>
#include <QLabel>
#include <QStyle>

#include "ui/plain_label.h"
#include "ui/shown_text.h"

namespace nx::ui {

Balloon::Balloon(QWidget* parent) : QFrame(parent) {
  setObjectName("Balloon");
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFrameShape(QFrame::Box);
  setAutoFillBackground(true);
  setBackgroundRole(QPalette::ToolTipBase);
  setForegroundRole(QPalette::ToolTipText);

  icon_ = plainLabel(QString(), this);
  icon_->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(16, 16));
  title_ = plainLabel(QString(), this);
  title_->setObjectName("BalloonTitle");
  QFont bold = title_->font();
  bold.setBold(true);
  title_->setFont(bold);
  text_ = plainLabel(QString(), this);
  text_->setObjectName("BalloonText");

  auto* layout = new QGridLayout(this);
  layout->setContentsMargins(6, 4, 6, 4);
  layout->setHorizontalSpacing(6);
  layout->addWidget(icon_, 0, 0);
  layout->addWidget(title_, 0, 1);
  layout->addWidget(text_, 1, 1);
  hide();
}

void Balloon::showBeside(const QRect& anchor, const QString& title, const QString& text) {
  title_->setText(nx::ui::shownText(title));
  text_->setText(nx::ui::shownText(text));
  adjustSize();
  const QWidget* area = parentWidget();
  int x = anchor.left();
  int y = anchor.bottom() + 2;
  if (area) {
    // The balloon goes below the anchor with a 2-pixel gap, and flips above it when it would pass
    // the parent's bottom, then is clamped inside the area. For example, an anchor spanning rows
    // 100 to 120 in a 200-high area with a 90-high balloon gives 122 + 90 > 200, so y = 100 - 90 -
    // 2 = 8.
    if (y + height() > area->height()) y = anchor.top() - height() - 2;
    x = std::max(0, std::min(x, area->width() - width()));
    y = std::max(0, y);
  }
  move(x, y);
  show();
  raise();
}

QString Balloon::title() const { return title_->text(); }
QString Balloon::text() const { return text_->text(); }

}  // namespace nx::ui
