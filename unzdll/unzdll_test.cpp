// Through the real entry points of the built UNZDLL.DLL, loaded as the
// program loads it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

#include "unzdll/member_name.h"
#include "unzdll/test_support.h"
#include "unzip/unzip_records.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#include <sys/stat.h>
#endif

namespace unzdll_test {
namespace {

namespace fs = std::filesystem;

struct Library {
    GetUnzDllVersionFn getVersion = nullptr;
    UnzDllExecFn exec = nullptr;
};

const Library& Loaded() {
    static const Library library = [] {
        Library loaded;
#if defined(_WIN32)
        HMODULE module = LoadLibraryA(UNZDLL_PATH);
        const auto symbol = [&](const char* name) { return reinterpret_cast<void*>(GetProcAddress(module, name)); };
#else
        void* module = dlopen(UNZDLL_PATH, RTLD_NOW | RTLD_LOCAL);
        const auto symbol = [&](const char* name) { return dlsym(module, name); };
#endif
        if (module == nullptr) return loaded;
        loaded.getVersion = reinterpret_cast<GetUnzDllVersionFn>(symbol("GetUnzDllVersion"));
        loaded.exec = reinterpret_cast<UnzDllExecFn>(symbol("UnzDllExec"));
        return loaded;
    }();
    return library;
}

struct Status {
    std::int32_t code;
    std::uint32_t memberIndex;
    std::uint32_t membersDone;
    std::uint32_t membersTotal;

    bool operator==(const Status&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Status& s) {
    return out << "{code " << s.code << ", member " << s.memberIndex << ", done " << s.membersDone << "/"
               << s.membersTotal << "}";
}

std::vector<Status> statuses;
std::vector<std::string> messages;

int UNZ_CALL Collect(UnzipStatus* status) {
    EXPECT_EQ(status->cbSize, sizeof(UnzipStatus));
    EXPECT_EQ(status->dwVersion, Loaded().getVersion());
    EXPECT_GT(status->cchMessage, 0u);
    EXPECT_EQ(std::strlen(status->szMessage), status->cchMessage);
    // Reports without a code name the files written.
    if (status->nErrorCode == UNZ_OK) return 0;
    statuses.push_back({status->nErrorCode, status->nMemberIndex, status->nMembersDone, status->nMembersTotal});
    messages.push_back(status->szMessage);
    return 0;
}

// Calls UnzDllExec as the program does: one pattern, "*.*", fixed reserved words.
int Exec(const char* archivePath, ZipErrorCallbackFn callback = Collect) {
    static UnzipRequest request;
    request = UnzipRequest{};
    request.dwVersion = Loaded().getVersion();
    request.pfnCallback = callback;
    request.dwReserved38 = 1;
    request.dwReserved3C = 1;
    request.dwReserved48 = 7;
    request.nFileSpecCount = 1;
    request.pszArchivePath = const_cast<char*>(archivePath);
    static char allFiles[] = "*.*";
    request.apszFileSpecs[0] = allFiles;
    statuses.clear();
    messages.clear();
    return Loaded().exec(&request);
}

TestMember Plain(std::string name, std::string content) {
    TestMember member;
    member.name = std::move(name);
    member.data = std::move(content);
    return member;
}

TEST(UnzDllExec, ExportsBothEntryPoints) {
    ASSERT_NE(Loaded().getVersion, nullptr);
    ASSERT_NE(Loaded().exec, nullptr);
    EXPECT_EQ(Loaded().getVersion(), 0x00010000u);
}

TEST(UnzDllExec, ExtractsIntoTheCurrentDirectory) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    const fs::path archive = scratch.Root() / "App.zip";
    WriteFile(archive, Zip({Plain("App.cod", "cod"), Plain("sub/App-1.cod", "sibling")}));

    EXPECT_EQ(Exec(archive.string().c_str()), UNZ_OK);
    EXPECT_EQ(statuses, std::vector<Status>{});
    EXPECT_EQ(ListTree(scratch.Out()), (std::set<std::string>{"App.cod", "sub/", "sub/App-1.cod"}));
    EXPECT_EQ(ReadFile(scratch.Out() / "sub/App-1.cod"), "sibling");
}

TEST(UnzDllExec, ReportsUnusableArchives) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    WriteFile(scratch.Root() / "empty.zip", "");
    WriteFile(scratch.Root() / "garbage.zip", std::string(5000, 'g'));
    const std::string archive = Zip({Plain("App.cod", "cod")});
    WriteFile(scratch.Root() / "truncated.zip", archive.substr(0, archive.size() - 1));
    std::vector<std::pair<std::string, UnzipErrorCode>> more;
#if !defined(_WIN32)
    // Refused, not waited on for a writer that never comes.
    const std::string fifo = (scratch.Root() / "fifo.zip").string();
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    more.emplace_back(fifo, UNZ_ERR_REQUEST);
#endif
    struct Case {
        std::string path;
        UnzipErrorCode code;
    };
    std::vector<Case> cases{
        {(scratch.Root() / "missing.zip").string(), UNZ_ERR_REQUEST},
        {scratch.Root().string(), UNZ_ERR_REQUEST},
        {(scratch.Root() / "empty.zip").string(), UNZ_ERR_NOT_ZIP},
        {(scratch.Root() / "garbage.zip").string(), UNZ_ERR_NOT_ZIP},
        {(scratch.Root() / "truncated.zip").string(), UNZ_ERR_DAMAGED},
    };
    for (const auto& [path, code] : more) cases.push_back({path, code});
    for (const auto& c : cases) {
        EXPECT_EQ(Exec(c.path.c_str()), c.code) << c.path;
        EXPECT_EQ(statuses, (std::vector<Status>{{c.code, UNZ_NO_MEMBER, 0, 0}})) << c.path;
        EXPECT_EQ(Exec(c.path.c_str(), nullptr), c.code) << c.path;
        EXPECT_EQ(statuses, std::vector<Status>{});
    }
    EXPECT_EQ(Exec(nullptr), UNZ_ERR_REQUEST);
    EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_REQUEST, UNZ_NO_MEMBER, 0, 0}}));
    EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{});
}

// Members that would be refused refuse the whole archive, in one report
// naming the first of them; nothing is written.
TEST(UnzDllExec, RefusesTheArchiveInOneReport) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    TestMember encrypted = Plain("secret.cod", "secret");
    encrypted.flags = unzdll::kFlagEncrypted;
    TestMember shrunk = Plain("shrunk.cod", "shrunk");
    shrunk.method = 12;
    TestMember corrupt = Plain("corrupt.cod", "corrupt");
    corrupt.declaredCrc = 0;
    const fs::path archive = scratch.Root() / "App.zip";
    WriteFile(archive, Zip({Plain("App.cod", "cod"), Plain("../../escape.cod", "evil"), encrypted,
                            Plain("App-1.cod", "sibling"), shrunk, corrupt}));

    EXPECT_EQ(Exec(archive.string().c_str()), UNZ_ERR_NAME);
    EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_NAME, 1, 0, 6}}));
    EXPECT_EQ(ListTree(scratch.Root()), (std::set<std::string>{"App.zip", "out/"}));
    EXPECT_NE(messages.back().find("It is the first of 3 members refused"), std::string::npos) << messages.back();

    // The CRC shows only in extraction, which it ends.
    WriteFile(archive, Zip({Plain("App.cod", "cod"), corrupt, Plain("App-1.cod", "sibling")}));
    EXPECT_EQ(Exec(archive.string().c_str()), UNZ_ERR_CHECK);
    EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_CHECK, 1, 1, 3}}));
    EXPECT_EQ(ListTree(scratch.Root()), (std::set<std::string>{"App.zip", "out/", "out/App.cod"}));
}

std::vector<std::string> namesWritten;
thread_local bool onRequestThread = false;

// Collect, which also keeps the names of the files written, and checks that
// every report comes on the thread that made the request.
int UNZ_CALL CollectWritten(UnzipStatus* status) {
    EXPECT_TRUE(onRequestThread);
    if (status->nErrorCode == UNZ_OK) namesWritten.emplace_back(status->szMessage);
    return Collect(status);
}

// An archive large enough to be written on several threads, read from its
// file: its reports come in member order on the calling thread, and a CRC
// failure in the middle leaves the members before it and nothing else.
TEST(UnzDllExec, ReportsAManyMemberArchiveInOrderOnItsThread) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    constexpr std::uint32_t kMembers = 300;
    constexpr std::uint32_t kCorrupt = 200;
    std::vector<TestMember> members;
    std::set<std::string> tree{"App.zip", "out/"};
    std::vector<std::string> before;
    for (std::uint32_t i = 0; i < kMembers; ++i) {
        const std::string name = (i > kCorrupt && i % 3 == 0 ? "late/" : "") + std::to_string(i) + ".cod";
        members.push_back(Plain(name, Prose(i, 5000)));
        if (i >= kCorrupt) continue;
        before.push_back(name);
        tree.insert("out/" + name);
    }
    members[kCorrupt].declaredCrc = 0;
    const fs::path archive = scratch.Root() / "App.zip";
    WriteFile(archive, Zip(members));

    onRequestThread = true;
    namesWritten.clear();
    EXPECT_EQ(Exec(archive.string().c_str(), CollectWritten), UNZ_ERR_CHECK);
    EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_CHECK, kCorrupt, kCorrupt, kMembers}}));
    EXPECT_EQ(namesWritten, before);
    EXPECT_EQ(ListTree(scratch.Root()), tree);
}

#if defined(_WIN32)
// Names that Windows would read as something else: a device, a data stream,
// another file once it drops trailing dots and spaces, or no name at all
// when the bytes are not UTF-8. Each is refused and nothing is written.
TEST(UnzDllExecOnWindows, RefusesNamesThatWindowsReadsOtherwise) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    const fs::path archive = scratch.Root() / "App.zip";
    const std::string names[] = {
        "CON", "con.cod", "sub/NUL/App.cod", "COM1.cod", "lpt9", "CONOUT$", "AUX .cod", "COM\xC2\xB9.cod",
        "App.cod:x", "App.cod::$DATA", "sub:x/App.cod",
        "App.cod.", "App.cod ", "App.cod. .", "sub./App.cod", "sub /App.cod",
        "\xFF.cod", "caf\xE9.cod", "\xC0\xAF..\xC0\xAF" "App.cod", "\xED\xA0\x80.cod", "\x80/App.cod",
    };
    for (const std::string& name : names) {
        WriteFile(archive, Zip({Plain(name, "evil")}));
        EXPECT_EQ(Exec(archive.string().c_str()), UNZ_ERR_NAME) << unzdll::PrintableName(name);
        EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_NAME, 0, 0, 1}})) << unzdll::PrintableName(name);
        EXPECT_EQ(ListTree(scratch.Root()), (std::set<std::string>{"App.zip", "out/"})) << unzdll::PrintableName(name);
    }
}

TEST(UnzDllExecOnWindows, RefusesAnArchivePathThatIsNotUtf8) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    const std::string path = scratch.Root().string() + "\\caf\xE9.zip";
    EXPECT_EQ(Exec(path.c_str()), UNZ_ERR_REQUEST);
    EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_REQUEST, UNZ_NO_MEMBER, 0, 0}}));
}

// A name is written whole or not at all: a component longer than the file
// system holds is a write fault, never cut short to a name that fits.
TEST(UnzDllExecOnWindows, NamesOverTheLengthLimitAreNotCut) {
    ASSERT_NE(Loaded().exec, nullptr);
    const struct {
        std::string name;
        UnzipErrorCode code;
    } cases[] = {
        {std::string(251, 'n') + ".cod", UNZ_OK},
        {std::string(252, 'n') + ".cod", UNZ_ERR_WRITE},
        {std::string(1000, 'n') + ".cod", UNZ_ERR_WRITE},
    };
    for (const auto& c : cases) {
        ScratchFolder scratch;
        const fs::path archive = scratch.Root() / "App.zip";
        WriteFile(archive, Zip({Plain(c.name, "cod")}));
        EXPECT_EQ(Exec(archive.string().c_str()), c.code) << c.name.size();
        const std::set<std::string> written = c.code == UNZ_OK ? std::set<std::string>{c.name} : std::set<std::string>{};
        EXPECT_EQ(ListTree(scratch.Out()), written) << c.name.size();
    }
}

// The path as the wide API takes it past MAX_PATH.
std::wstring LongPath(const fs::path& path) { return L"\\\\?\\" + fs::path(path).make_preferred().wstring(); }

std::string ReadLongPath(const fs::path& path) {
    const HANDLE file = CreateFileW(LongPath(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return "<cannot open>";
    std::string content(64, '\0');
    DWORD read = 0;
    if (!::ReadFile(file, content.data(), static_cast<DWORD>(content.size()), &read, nullptr)) read = 0;
    CloseHandle(file);
    content.resize(read);
    return content;
}

// Past MAX_PATH, Windows itself refuses the path unless the program is made
// for long paths; Wine takes it. Either way the member lands at its own name
// or nowhere.
TEST(UnzDllExecOnWindows, PathsOverMaxPathLandWholeOrNowhere) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    const std::string folder(100, 'd');
    const std::vector<fs::path> folders = {scratch.Out() / folder, scratch.Out() / folder / folder,
                                           scratch.Out() / folder / folder / folder};
    const fs::path written = folders.back() / "App.cod";
    ASSERT_GT(written.string().size(), static_cast<std::size_t>(MAX_PATH));
    const fs::path archive = scratch.Root() / "App.zip";
    WriteFile(archive, Zip({Plain(folder + "/" + folder + "/" + folder + "/App.cod", "cod")}));

    if (Exec(archive.string().c_str()) == UNZ_OK) {
        EXPECT_EQ(ReadLongPath(written), "cod");
    } else {
        EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_WRITE, 0, 0, 1}}));
        EXPECT_EQ(GetFileAttributesW(LongPath(written).c_str()), INVALID_FILE_ATTRIBUTES);
    }
    // Left for the scratch folder's removal, which stops at MAX_PATH.
    DeleteFileW(LongPath(written).c_str());
    for (auto at = folders.rbegin(); at != folders.rend(); ++at) RemoveDirectoryW(LongPath(*at).c_str());
}

// A folder on the way that is a link or a junction is not entered, so
// nothing reaches the folder it leads to. A Windows program under Wine can
// make neither; Wine shows a Unix link as a reparse point, so the link comes
// from outside: UNZDLL_TEST_LINKS names a folder whose "linked" is a link
// or junction to its "elsewhere".
TEST(UnzDllExecOnWindows, FoldersThatAreLinksAreNotEntered) {
    ASSERT_NE(Loaded().exec, nullptr);
    const char* links = std::getenv("UNZDLL_TEST_LINKS");
    if (links == nullptr) GTEST_SKIP() << "UNZDLL_TEST_LINKS names no folder with a link in it";
    ASSERT_NE(GetFileAttributesA((std::string(links) + "\\linked").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT, 0u);
    ScratchFolder scratch;
    const fs::path archive = scratch.Root() / "App.zip";
    fs::current_path(links);
    for (const char* name : {"linked/App.cod", "linked/", "linked/sub/App.cod", "linked\\App.cod"}) {
        WriteFile(archive, Zip({Plain(name, "")}));
        EXPECT_EQ(Exec(archive.string().c_str()), UNZ_ERR_LINK) << name;
        EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_LINK, 0, 0, 1}})) << name;
        EXPECT_TRUE(fs::is_empty(fs::path(links) / "elsewhere")) << name;
    }
}

// Readers that hold the archive open let the library in; a writer shuts it
// out, so that nothing changes the archive under its reads.
TEST(UnzDllExec, SharesTheArchiveWithReadersOnly) {
    ASSERT_NE(Loaded().exec, nullptr);
    ScratchFolder scratch;
    const fs::path archive = scratch.Root() / "App.zip";
    WriteFile(archive, Zip({Plain("App.cod", "cod")}));
    const auto holdOpen = [&](DWORD access, DWORD share) {
        return CreateFileW(archive.wstring().c_str(), access, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                           nullptr);
    };

    HANDLE reader = holdOpen(GENERIC_READ, FILE_SHARE_READ);
    ASSERT_NE(reader, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Exec(archive.string().c_str()), UNZ_OK);
    CloseHandle(reader);
    EXPECT_EQ(ListTree(scratch.Out()), std::set<std::string>{"App.cod"});

    HANDLE writer = holdOpen(GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE);
    ASSERT_NE(writer, INVALID_HANDLE_VALUE);
    EXPECT_EQ(Exec(archive.string().c_str()), UNZ_ERR_REQUEST);
    CloseHandle(writer);
}
#endif

}  // namespace
}  // namespace unzdll_test
