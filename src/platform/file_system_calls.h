#pragma once

#include <cstddef>
#include <cstdio>
#include <string>

#include "platform/file_system.h"

// The system's own calls behind systemFiles(), one definition per system. Only the FileSystem in
// file_system.cpp calls them; the core goes through a FileSystem, which tests replace.
namespace nx::fs::calls {

PathStatus statusOf(const std::string& path);
SaveTarget saveTargetOf(const std::string& path);
bool sameFile(const std::string& a, const std::string& b);
std::FILE* openForReading(const std::string& path);
int openNew(const std::string& path, int mode);
long writeSome(int fd, const char* data, std::size_t size);
int syncFile(int fd);
int closeFile(int fd);
int setMode(int fd, int mode);
int setOwner(int fd, long long owner, long long group);
int removeFile(const std::string& path);
int replaceFile(const std::string& from, const std::string& to);
void syncFolder(const std::string& folder);
int openUnnamed(const std::string& folder, int mode);
int linkUnnamed(int fd, const std::string& to);

}  // namespace nx::fs::calls
