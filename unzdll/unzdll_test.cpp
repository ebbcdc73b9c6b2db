// Through the real entry points of the built UNZDLL.DLL, loaded as the
// program loads it.
#include <gtest/gtest.h>

#include <cstring>

#include "unzdll/test_support.h"
#include "unzip/unzip_records.h"

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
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

int UNZ_CALL Collect(UnzipStatus* status) {
    EXPECT_EQ(status->cbSize, sizeof(UnzipStatus));
    EXPECT_EQ(status->dwVersion, Loaded().getVersion());
    EXPECT_GT(status->cchMessage, 0u);
    EXPECT_EQ(std::strlen(status->szMessage), status->cchMessage);
    statuses.push_back({status->nErrorCode, status->nMemberIndex, status->nMembersDone, status->nMembersTotal});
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
    return Loaded().exec(&request);
}

TestMember Plain(std::string name, std::string content) {
    TestMember member;
    member.name = std::move(name);
    member.content = std::move(content);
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
    const struct {
        std::string path;
        UnzipErrorCode code;
    } cases[] = {
        {(scratch.Root() / "missing.zip").string(), UNZ_ERR_REQUEST},
        {scratch.Root().string(), UNZ_ERR_REQUEST},
        {(scratch.Root() / "empty.zip").string(), UNZ_ERR_NOT_ZIP},
        {(scratch.Root() / "garbage.zip").string(), UNZ_ERR_NOT_ZIP},
        {(scratch.Root() / "truncated.zip").string(), UNZ_ERR_DAMAGED},
    };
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

// Each refused member is reported with its index and the progress so far;
// the others are written all the same.
TEST(UnzDllExec, ReportsEachRefusedMember) {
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
    EXPECT_EQ(statuses, (std::vector<Status>{{UNZ_ERR_NAME, 1, 1, 6},
                                             {UNZ_ERR_ENCRYPTED, 2, 1, 6},
                                             {UNZ_ERR_METHOD, 4, 2, 6},
                                             {UNZ_ERR_CHECK, 5, 2, 6}}));
    EXPECT_EQ(ListTree(scratch.Root()), (std::set<std::string>{"App.zip", "out/", "out/App.cod", "out/App-1.cod"}));
}

}  // namespace
}  // namespace unzdll_test
