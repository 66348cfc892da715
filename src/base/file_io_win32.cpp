// base/file_io on the Windows calls. Paths arrive in UTF-8 and go to the system in UTF-16 with
// the "\\?\" prefix, so that a path longer than 260 characters works as any other.
#include <windows.h>

#include <cstdint>

#include "base/file_io.h"
#include "base/file_io_platform.h"

namespace kv {
namespace file_io_platform {
namespace {

// Attempts at a free temporary name before the write gives up.
constexpr int kMaxTempAttempts = 100;
// The part of the target's name kept in the temporary name, so that the name stays within the
// file system's limit.
constexpr std::size_t kMaxTempStem = 200;
// The largest piece one ReadFile or WriteFile is asked for.
constexpr DWORD kMaxPiece = 1 << 20;
// FILETIME counts 100 ns from 1601; the stamps count ns from 1970.
constexpr std::int64_t kFileTimeTo1970 = 116444736000000000;

HANDLE Handle(std::intptr_t handle) {
  return reinterpret_cast<HANDLE>(handle);
}

std::intptr_t Value(HANDLE handle) {
  return reinterpret_cast<std::intptr_t>(handle);
}

// UTF-8 to UTF-16; an empty result for text that is no UTF-8.
std::wstring Wide(const std::string& text) {
  if (text.empty()) {
    return {};
  }
  const int size = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (size <= 0) {
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                        wide.data(), size);
  return wide;
}

// The path the system is given: whole, with backslashes and the long-path prefix. Device names
// ("NUL", "COM1" become "\\.\NUL", "\\.\COM1") keep their own form. Empty when the path is no
// UTF-8 or cannot be made whole.
std::wstring SystemPath(const std::string& path) {
  std::wstring wide = Wide(path);
  if (wide.empty()) {
    return {};
  }
  for (wchar_t& c : wide) {
    if (c == L'/') {
      c = L'\\';
    }
  }
  if (wide.rfind(L"\\\\?\\", 0) == 0 || wide.rfind(L"\\\\.\\", 0) == 0) {
    return wide;
  }
  const DWORD size = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
  if (size == 0) {
    return {};
  }
  std::wstring full(size, L'\0');
  const DWORD used = ::GetFullPathNameW(wide.c_str(), size, full.data(), nullptr);
  if (used == 0 || used >= size) {
    return {};
  }
  full.resize(used);
  if (full.rfind(L"\\\\.\\", 0) == 0) {
    return full;
  }
  if (full.rfind(L"\\\\", 0) == 0) {
    return L"\\\\?\\UNC\\" + full.substr(2);
  }
  return L"\\\\?\\" + full;
}

bool IsDevicePath(const std::wstring& path) {
  return path.rfind(L"\\\\.\\", 0) == 0;
}

std::wstring FolderOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? L"." : path.substr(0, slash);
}

std::wstring NameOf(const std::wstring& path) {
  const std::size_t slash = path.find_last_of(L'\\');
  return slash == std::wstring::npos ? path : path.substr(slash + 1);
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) {
    return {};
  }
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

class OwnedHandle {
 public:
  explicit OwnedHandle(HANDLE handle) : handle_(handle) {}
  ~OwnedHandle() {
    if (valid()) {
      ::CloseHandle(handle_);
    }
  }
  OwnedHandle(const OwnedHandle&) = delete;
  OwnedHandle& operator=(const OwnedHandle&) = delete;
  HANDLE get() const { return handle_; }
  bool valid() const { return handle_ != INVALID_HANDLE_VALUE; }
  bool Close() {
    const HANDLE handle = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return ::CloseHandle(handle) != 0;
  }

 private:
  HANDLE handle_;
};

bool WriteAll(HANDLE file, const Bytes& content) {
  std::size_t done = 0;
  while (done < content.size()) {
    const std::size_t left = content.size() - done;
    const DWORD piece = left < kMaxPiece ? static_cast<DWORD>(left) : kMaxPiece;
    DWORD put = 0;
    if (!::WriteFile(file, content.data() + done, piece, &put, nullptr) || put == 0) {
      return false;
    }
    done += put;
  }
  return true;
}

std::int64_t Nanoseconds(const FILETIME& time) {
  const std::uint64_t ticks =
      (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
  return (static_cast<std::int64_t>(ticks) - kFileTimeTo1970) * 100;
}

std::int64_t Nanoseconds(const LARGE_INTEGER& time) {
  return (time.QuadPart - kFileTimeTo1970) * 100;
}

// A regular file that another program holds open without letting others write or delete it
// cannot be replaced; this is found out before anything is written.
bool HeldByAnother(const std::wstring& target) {
  const HANDLE probe = ::CreateFileW(target.c_str(), GENERIC_WRITE | DELETE,
                                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                     nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (probe == INVALID_HANDLE_VALUE) {
    return true;
  }
  ::CloseHandle(probe);
  return false;
}

}  // namespace

ReadHandle::ReadHandle(const std::string& path) : path_(path), handle_(-1) {
  const std::wstring system_path = SystemPath(path);
  if (system_path.empty()) {
    throw OpenFailure(path);
  }
  // A folder does not open without FILE_FLAG_BACKUP_SEMANTICS, as it should not.
  const HANDLE file = ::CreateFileW(system_path.c_str(), GENERIC_READ,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw OpenFailure(path);
  }
  // A pipe's reads wait for its writer; it is no file to read.
  if (::GetFileType(file) == FILE_TYPE_PIPE) {
    ::CloseHandle(file);
    throw OpenFailure(path);
  }
  handle_ = Value(file);
}

ReadHandle::~ReadHandle() {
  ::CloseHandle(Handle(handle_));
}

std::int64_t ReadHandle::KnownSize() const {
  LARGE_INTEGER size{};
  if (::GetFileType(Handle(handle_)) == FILE_TYPE_DISK && ::GetFileSizeEx(Handle(handle_), &size)) {
    return size.QuadPart;
  }
  return -1;
}

std::size_t ReadHandle::Read(char* data, std::size_t count) {
  const DWORD piece = count < kMaxPiece ? static_cast<DWORD>(count) : kMaxPiece;
  DWORD got = 0;
  if (!::ReadFile(Handle(handle_), data, piece, &got, nullptr)) {
    if (::GetLastError() == ERROR_BROKEN_PIPE || ::GetLastError() == ERROR_HANDLE_EOF) {
      return 0;
    }
    throw ReadFailure(path_);
  }
  return got;
}

PreparedOutput PrepareOutput(const std::string& path, const Bytes& content) {
  const std::wstring target = SystemPath(path);
  if (target.empty()) {
    throw WriteFailure(path);
  }
  if (IsDevicePath(target)) {
    return {Narrow(target), ""};
  }
  const DWORD attributes = ::GetFileAttributesW(target.c_str());
  const bool exists = attributes != INVALID_FILE_ATTRIBUTES;
  if (!exists && ::GetLastError() != ERROR_FILE_NOT_FOUND) {
    throw WriteFailure(path);  // a folder on the way that does not exist, or no access
  }
  if (exists && ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
                 (attributes & FILE_ATTRIBUTE_READONLY) != 0 || HeldByAnother(target))) {
    throw WriteFailure(path);
  }
  const std::wstring folder = FolderOf(target);
  const std::wstring stem = NameOf(target).substr(0, kMaxTempStem);
  std::wstring temp;
  HANDLE created = INVALID_HANDLE_VALUE;
  for (int attempt = 0; attempt < kMaxTempAttempts && created == INVALID_HANDLE_VALUE; ++attempt) {
    temp = folder + L"\\." + stem + L"." + Wide(RandomTag()) + L".tmp";
    created = ::CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
    if (created == INVALID_HANDLE_VALUE && ::GetLastError() != ERROR_FILE_EXISTS) {
      break;
    }
  }
  if (created == INVALID_HANDLE_VALUE) {
    throw WriteFailure(path);
  }
  OwnedHandle file(created);
  bool ok = WriteAll(file.get(), content) && ::FlushFileBuffers(file.get()) != 0;
  ok = file.Close() && ok;
  if (!ok) {
    ::DeleteFileW(temp.c_str());
    throw WriteFailure(path);
  }
  return {Narrow(target), Narrow(temp)};
}

void WriteIntoDevice(const std::string& target, const Bytes& content, const std::string& path) {
  OwnedHandle file(::CreateFileW(Wide(target).c_str(), GENERIC_WRITE,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!file.valid()) {
    throw WriteFailure(path);
  }
  const bool written = WriteAll(file.get(), content);
  if (!file.Close() || !written) {
    throw WriteFailure(path);
  }
}

bool PutInPlace(const std::string& temp, const std::string& target) {
  const std::wstring from = Wide(temp);
  const std::wstring to = Wide(target);
  // A rename over the target, never a removal of it first: ReplaceFileW, where the system does it
  // in steps, left a killed writer's target missing. The new file takes the old one's attributes
  // (hidden, archive); a read-only one was refused before.
  const DWORD attributes = ::GetFileAttributesW(to.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES) {
    ::SetFileAttributesW(from.c_str(), attributes);
  }
  return ::MoveFileExW(from.c_str(), to.c_str(),
                       MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void CloseFileHandle(std::intptr_t handle) {
  ::CloseHandle(Handle(handle));
}

void RemovePrepared(const std::string& temp) {
  ::DeleteFileW(Wide(temp).c_str());
}

}  // namespace file_io_platform

using namespace file_io_platform;

AppendFile::AppendFile(const std::string& path) : path_(path) {
  const std::wstring system_path = SystemPath(path);
  if (system_path.empty() || IsDevicePath(system_path)) {
    throw OpenFailure(path);
  }
  const DWORD attributes = ::GetFileAttributesW(system_path.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_READONLY) != 0) {
    throw OpenFailure(path);
  }
  // FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of the file.
  const HANDLE file = ::CreateFileW(system_path.c_str(), FILE_APPEND_DATA | FILE_WRITE_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    throw OpenFailure(path);
  }
  if (::GetFileType(file) != FILE_TYPE_DISK) {
    ::CloseHandle(file);
    throw OpenFailure(path);
  }
  handle_ = Value(file);
  open_ = true;
}

void AppendFile::Append(const Bytes& bytes) {
  if (!open_) {
    throw WriteFailure(path_);
  }
  const HANDLE file = Handle(handle_);
  LARGE_INTEGER size{};
  if (!::GetFileSizeEx(file, &size)) {
    throw WriteFailure(path_);
  }
  LARGE_INTEGER end{};
  if (!::SetFilePointerEx(file, LARGE_INTEGER{}, nullptr, FILE_END) || !WriteAll(file, bytes)) {
    // What part of the bytes went out is taken back, so the file holds no half line.
    if (::SetFilePointerEx(file, size, &end, FILE_BEGIN)) {
      ::SetEndOfFile(file);
    }
    throw WriteFailure(path_);
  }
}

FileStamp StampOfFile(const std::string& path) {
  FileStamp stamp;
  const std::wstring system_path = SystemPath(path);
  if (system_path.empty()) {
    return stamp;
  }
  OwnedHandle file(::CreateFileW(system_path.c_str(), FILE_READ_ATTRIBUTES,
                                 FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION info{};
  if (!file.valid() || !::GetFileInformationByHandle(file.get(), &info)) {
    return stamp;
  }
  stamp.exists = true;
  stamp.device = info.dwVolumeSerialNumber;
  stamp.file = (static_cast<std::uint64_t>(info.nFileIndexHigh) << 32) | info.nFileIndexLow;
  stamp.size = (static_cast<std::uint64_t>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  stamp.modified_ns = Nanoseconds(info.ftLastWriteTime);
  FILE_BASIC_INFO basic{};
  stamp.changed_ns = ::GetFileInformationByHandleEx(file.get(), FileBasicInfo, &basic, sizeof basic)
                         ? Nanoseconds(basic.ChangeTime)
                         : stamp.modified_ns;
  return stamp;
}

std::int64_t FileClockNowNs() {
  FILETIME now{};
  ::GetSystemTimePreciseAsFileTime(&now);
  return Nanoseconds(now);
}

}  // namespace kv
