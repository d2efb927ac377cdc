#include "winfile.h"

#ifdef _WIN32

#include "errors.h"

// The rename with flags (FileRenameInfoEx) is declared for Windows 10 1607
// and later; on older systems the call fails and the classic rename stands.
#if !defined(_WIN32_WINNT) || _WIN32_WINNT < 0x0A000006
#undef _WIN32_WINNT
#define _WIN32_WINNT 0x0A000006
#endif
#include <windows.h>
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <atomic>
#include <cstring>
#include <memory>

namespace unitfile::win {
namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

[[noreturn]] void throwLastError()
{
    throw IoError(codeFromError(GetLastError()));
}

} // namespace

std::wstring widen(const std::string &utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int n = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, nullptr, 0);
    if (n <= 0)
        throw IoError(kInvalidFilename);
    std::wstring wide(static_cast<std::size_t>(n), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), n);
    return wide;
}

std::string narrow(const std::wstring &wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int n = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(n > 0 ? n : 0), '\0');
    if (n > 0)
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), n, nullptr, nullptr);
    return utf8;
}

int codeFromError(unsigned long error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
        return kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_FILENAME_EXCED_RANGE:
    case ERROR_DIRECTORY:
        return kInvalidFilename;
    case ERROR_TOO_MANY_OPEN_FILES:
        return kTooManyOpenFiles;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT:
        return kWriteProtected;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL:
    case ERROR_FILE_TOO_LARGE:
        return kDiskFull;
    default:
        return static_cast<int>(error);
    }
}

int codeForOpenFailure(const std::string &path, unsigned long error)
{
    // A folder of that name is refused as access denied, whatever error the
    // system gave for it (wine says "write protected").
    const DWORD attributes = GetFileAttributesW(widen(path).c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return kAccessDenied;
    return codeFromError(error);
}

std::FILE *open(const std::string &path, Access access, long long *size)
{
    const DWORD rights = access == Access::Read ? GENERIC_READ : GENERIC_READ | GENERIC_WRITE;
    const DWORD disposition = access == Access::CreateNew ? CREATE_NEW : OPEN_EXISTING;
    HANDLE h =
        CreateFileW(widen(path).c_str(), rights, kShareAll, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        throw IoError(codeForOpenFailure(path, GetLastError()));
    // Only a regular file is a catalogue: a device or pipe of that name
    // (CON, NUL, \\.\pipe\...) is refused without reading from it.
    BY_HANDLE_FILE_INFORMATION info{};
    if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) {
        CloseHandle(h);
        throw IoError(kAccessDenied);
    }
    if (size)
        *size = static_cast<long long>((static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow);
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(h),
                                   access == Access::Read ? _O_RDONLY | _O_BINARY : _O_RDWR | _O_BINARY);
    if (fd < 0) {
        CloseHandle(h);
        throw IoError(kTooManyOpenFiles);
    }
    std::FILE *file = _fdopen(fd, access == Access::Read ? "rb" : "r+b");
    if (!file) {
        _close(fd);
        throw IoError(kTooManyOpenFiles);
    }
    return file;
}

void flushToDisk(std::FILE *file)
{
    const intptr_t h = _get_osfhandle(_fileno(file));
    if (h == -1 || !FlushFileBuffers(reinterpret_cast<HANDLE>(h)))
        throwLastError();
}

namespace {

// Renames over an open target in one step, as POSIX systems do (Windows 10
// 1607 and later, on NTFS). False when the system does not rename so, or
// refuses: the classic rename then tries, and reports what went wrong.
bool renameWithPosixSemantics(const std::wstring &source, const std::wstring &target)
{
    HANDLE h = CreateFileW(source.c_str(), GENERIC_WRITE | DELETE, kShareAll, nullptr, OPEN_EXISTING,
                           FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE)
        return false;
    const std::size_t nameBytes = target.size() * sizeof(wchar_t);
    const std::size_t infoSize = sizeof(FILE_RENAME_INFO) + nameBytes;
    auto buffer = std::make_unique<unsigned char[]>(infoSize);
    std::memset(buffer.get(), 0, infoSize);
    auto *info = reinterpret_cast<FILE_RENAME_INFO *>(buffer.get());
    info->Flags = FILE_RENAME_FLAG_REPLACE_IF_EXISTS | FILE_RENAME_FLAG_POSIX_SEMANTICS;
    info->FileNameLength = static_cast<DWORD>(nameBytes);
    std::memcpy(info->FileName, target.data(), nameBytes);
    const bool renamed = SetFileInformationByHandle(h, FileRenameInfoEx, info, static_cast<DWORD>(infoSize));
    // The new name goes to the disk with the file's own metadata.
    if (renamed)
        FlushFileBuffers(h);
    CloseHandle(h);
    return renamed;
}

void replaceOnce(const std::wstring &source, const std::wstring &target);

} // namespace

void replaceFile(const std::string &from, const std::string &to)
{
    const std::wstring source = widen(from);
    const std::wstring target = widen(to);
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw IoError(kAccessDenied); // a folder is never replaced
    // Another program that has the target open for a moment without
    // letting it be renamed (a virus scanner, an indexer) stops a rename
    // only for that moment: it is tried again for up to a second.
    for (int attempt = 1;; ++attempt) {
        try {
            replaceOnce(source, target);
            return;
        } catch (const IoError &e) {
            if (e.code() != kAccessDenied || attempt == 50)
                throw;
        }
        Sleep(20);
    }
}

namespace {

void replaceOnce(const std::wstring &source, const std::wstring &target)
{
    // Windows 10 1607 and later, on NTFS: one step, even over a target that
    // others hold open, so the name is never missing.
    if (renameWithPosixSemantics(source, target))
        return;

    // Older systems and other file systems: the classic replacing rename,
    // still one step, but refused while the target is open.
    constexpr DWORD kReplace = MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH;
    if (MoveFileExW(source.c_str(), target.c_str(), kReplace))
        return;
    const DWORD refused = GetLastError();
    const DWORD attributes = GetFileAttributesW(target.c_str());
    if ((refused != ERROR_ACCESS_DENIED && refused != ERROR_SHARING_VIOLATION) ||
        attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        throw IoError(codeFromError(refused)); // a folder is never replaced

    // There an open target is moved aside (its openers let it be renamed
    // and deleted), the new file takes its name, and the old one goes. The
    // name is missing only between the two renames; a failure of the second
    // puts the old file back.
    // A name no other replace uses at the same time, in this process or
    // another: an old file set aside keeps its name while readers hold it.
    static std::atomic<unsigned> replaces{0};
    const std::wstring aside =
        target + L"." + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++replaces) + L".old";
    if (!MoveFileExW(target.c_str(), aside.c_str(), MOVEFILE_WRITE_THROUGH))
        throw IoError(codeFromError(refused));
    if (!MoveFileExW(source.c_str(), target.c_str(), kReplace)) {
        const DWORD error = GetLastError();
        MoveFileExW(aside.c_str(), target.c_str(), kReplace);
        throw IoError(codeFromError(error));
    }
    DeleteFileW(aside.c_str());
}

} // namespace

std::vector<std::string> arguments()
{
    int count = 0;
    LPWSTR *wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    for (int i = 0; wide && i < count; ++i)
        args.push_back(narrow(wide[i]));
    LocalFree(wide);
    return args;
}

} // namespace unitfile::win

#endif
