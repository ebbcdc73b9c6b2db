// jadgen as a user runs it: a separate process, its two streams and its
// exit status.
#include <gtest/gtest.h>

#include "jadgen/jadgen_process.h"
#include "platform/sha1.h"
#include "tests/support/cod_writer.h"
#include "tests/support/messages.h"
#include "tests/support/temp_dir.h"
#include "tests/support/zip_writer.h"

namespace {

using testing_support::ReadFile;
using testing_support::Shown;
using testing_support::TempDir;
using testing_support::WriteFile;
using testing_support::WinePaths;
using testing_support::WriteFileOfSize;

using testing_support::kEnglish;

// A run whose own lines speak English.
const RunSettings kInEnglish{kEnglish};

using namespace testing_support::messages;

std::string Success(const std::filesystem::path& folder) { return testing_support::messages::Success(Shown(folder)) + "\n"; }

std::string Line(const char* message) { return std::string(message) + "\n"; }

TEST(Jadgen, WorkedExample) {
    TempDir folder;
    WriteFileOfSize(folder / "Demo.cod", 123456);
    WriteFileOfSize(folder / "Demo-1.cod", 65432);
    Outcome outcome = RunJadgen({"--description", "Demo game", "--vendor=Demo Studio", Shown(folder.path())});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, Success(folder.path()));
    EXPECT_EQ(outcome.err, "");
    std::string jad = ReadFile(folder / "Demo.jad");
    // The exact size catches a stray byte in any line. The descriptor's last line has no newline,
    // as ArgumentsAndNamesStayBytes shows, so 17 newlines mean 18 lines.
    EXPECT_EQ(jad.size(), 432u);
    EXPECT_EQ(std::count(jad.begin(), jad.end(), '\n'), 17);
    EXPECT_TRUE(jad.starts_with("RIM-COD-Module-Name: Demo\nMIDlet-Name: Demo\nMIDlet-Description: Demo game\n"));
}

// The five refused inputs come first and must leave status 1 with their message on standard error;
// the two accepted ones name the descriptor they must write.
TEST(Jadgen, OptionsAreTypedTextAndFailuresGoToStandardError) {
    TempDir folder;
    WriteFile(folder / "软件-1.cod", "x");
    struct Case {
        std::vector<std::string> options;
        std::string err;
        const char* jad;  // the descriptor written, if any
    } cases[] = {
        {{"--name", ""}, Line(kFormIncomplete), nullptr},
        {{"--app-version", "v2"}, Line(kBadVersion), nullptr},
        {{"--name", "a*b"}, Line(kCreateFailed), nullptr},
        {{"--name", "NUL"}, Line(kCreateFailed), nullptr},
        {{"--description", "x\nMIDlet-Jar-URL: http://example.org/x.jar"}, Line(kControlCharacters), nullptr},
        {{}, "", "软件.jad"},
        {{"--name", "Other", "--app-version", "2.0.1"}, "", "Other.jad"},
    };
    // The runs share one folder, so Other.jad from the last case is still there for the check
    // after the loop. The run without options writes 软件.jad although the one file is 软件-1.cod: the
    // number at the end is not part of the name.
    for (Case& c : cases) {
        std::vector<std::string> args = c.options;
        args.push_back(Shown(folder.path()));
        Outcome outcome = RunJadgen(args);
        EXPECT_EQ(outcome.err, c.err);
        // A null jad marks a case that must fail, so it alone decides between status 1 and 0 and
        // whether a descriptor is looked for.
        EXPECT_EQ(outcome.status, c.jad ? 0 : 1);
        if (c.jad) {
            EXPECT_EQ(outcome.out, Success(folder.path()));
            EXPECT_TRUE(std::filesystem::exists(folder / c.jad)) << c.jad;
        }
    }
    EXPECT_NE(ReadFile(folder / "Other.jad").find("MIDlet-Version: 2.0.1\n"), std::string::npos);
}

// Status 2 is kept apart from status 1: a bad command line puts the usage on standard error and
// nothing on standard output, while help that was asked for goes to standard output with status 0.
TEST(Jadgen, UsageErrorsHelpAndVersion) {
    // In turn: no words at all, an option without its value, an unknown option, two folders, and
    // the command's name without a folder.
    for (std::vector<std::string> args :
         {std::vector<std::string>{}, {"--name"}, {"--colour", "x"}, {"a", "b"}, {"generate"}}) {
        Outcome outcome = RunJadgen(args, ".", kInEnglish);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_NE(outcome.err.find("Usage: jadgen"), std::string::npos);
        EXPECT_EQ(outcome.out, "");
    }
    for (std::vector<std::string> args : {std::vector<std::string>{"-h"}, {"generate", "--help"}}) {
        Outcome help = RunJadgen(args, ".", kInEnglish);
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with("Usage: jadgen"));
    }
    // A value that looks like an option is still the value.
    TempDir folder;
    WriteFile(folder / "A.cod", "x");
    EXPECT_EQ(RunJadgen({"generate", "--name", "-h", Shown(folder.path())}).status, 0);
    // Help also ends with status 0, so only this file proves that -h became the name.
    EXPECT_TRUE(std::filesystem::exists(folder / "-h.jad"));
    Outcome version = RunJadgen({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "jadgen (Moltravik) " MOLTRAVIK_VERSION "\n");
}

// The child runs inside parent, so ./apps/ resolves there; the message must show the full path
// without the leading dot or the closing slash.
TEST(Jadgen, RelativeFolderIsMadeAbsolute) {
    TempDir parent;
    std::filesystem::create_directory(parent / "apps");
    WriteFile(parent / "apps" / "Game.cod", "x");
    Outcome outcome = RunJadgen({"./apps/"}, parent.path());
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out, Success(parent / "apps"));
}

TEST(Jadgen, ArgumentsAndNamesStayBytes) {
    if (WinePaths()) GTEST_SKIP() << "Windows names are UTF-8 under the program's code page";
    TempDir parent;
    std::filesystem::path folder = parent / "\xb2\xe2\xca\xd4";  // GBK, not UTF-8
    std::filesystem::create_directory(folder);
    WriteFile(folder / "\xc8\xed-1.cod", "x");
    // The bytes ff and fe cannot occur in UTF-8, so a conversion to it and back on the way would
    // change the vendor line.
    RunJadgen({"--vendor", "\xff\xfe", folder.string()});
    std::string jad = ReadFile(folder / "\xc8\xed.jad");
    EXPECT_NE(jad.find("RIM-COD-Module-Name: \xc8\xed\n"), std::string::npos);
    EXPECT_NE(jad.find("MIDlet-Vendor: \xff\xfe\n"), std::string::npos);
    // The file name keeps its -1 here, while the module name above drops it. The size is 1 for the
    // single byte written.
    EXPECT_TRUE(jad.ends_with("RIM-COD-URL-1: \xc8\xed-1.cod\nRIM-COD-Size-1: 1"));
}

TEST(Jadgen, FolderWithoutCodFiles) {
    TempDir folder;
    Outcome outcome = RunJadgen({Shown(folder.path())});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, Line(kNoCodFiles));
    outcome = RunJadgen({Shown(folder / "missing")});
    EXPECT_EQ(outcome.status, 1);
}

// Fills a module with a repeatable pattern in place of one repeated byte, so that a misplaced or
// missing piece shows in a comparison. Byte i is the low eight bits of i * 7919 / 32: for i = 5
// that is 39595 >> 5 = 1237, stored as 0xd5.
std::string Module(size_t size) {
    std::string module(size, 'm');
    for (size_t i = 0; i < module.size(); ++i) module[i] = static_cast<char>((i * 7919) >> 5);
    return module;
}

// The folder's one .cod file is a ZIP archive: its members land in a subfolder named after it,
// Big, and the descriptor is written there beside them.
TEST(Jadgen, LoneArchiveIsExpandedByTheLibrary) {
    TempDir folder;
    std::string module = Module(70000);
    std::string archive = testing_support::MakeZip({{"Big.cod", module}, {"Big-1.cod", module + module}}, false);
    ASSERT_GT(archive.size(), 120000u);
    WriteFile(folder / "Big.cod", archive);
    Outcome outcome = RunJadgen({Shown(folder.path())});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.out, Success(folder / "Big"));
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(ReadFile(folder / "Big" / "Big-1.cod"), module + module);
    std::string jad = ReadFile(folder / "Big" / "Big.jad");
    // The numbered sibling comes before the main module, whose keys carry no number.
    EXPECT_TRUE(jad.ends_with("\nRIM-COD-URL-1: Big-1.cod\nRIM-COD-Size-1: 140000\nRIM-COD-URL: Big.cod\nRIM-COD-Size: 70000"))
        << jad;
}

// A member refused by the library leaves the application incomplete: its
// report, with the later lines of the message indented, and no descriptor.
TEST(Jadgen, ARefusedMemberWritesNoDescriptor) {
    TempDir folder;
    std::string module = Module(130000);
    WriteFile(folder / "Big.cod", testing_support::MakeZip({{"Big.cod", module}, {"../evil.cod", "x"}}, false));
    Outcome outcome = RunJadgen({Shown(folder.path())});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_TRUE(outcome.err.starts_with("Zip error 6:\n  Cannot extract \"../evil.cod\"")) << outcome.err;
    // Two newlines: one after the title and one after the single indented line of the message.
    EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
    // Seen from the target folder Big, ../evil.cod would land here.
    EXPECT_FALSE(std::filesystem::exists(folder / "evil.cod"));
    EXPECT_FALSE(std::filesystem::exists(folder / "Big" / "Big.jad"));
}

// Where the dialog ends without a word, jadgen says why.
TEST(Jadgen, SilentEndsAreExplained) {
    std::string archive = testing_support::MakeZip({{"Big.cod", Module(130000)}}, false);
    {
        TempDir folder, elsewhere;
        WriteFile(folder / "Big.cod", archive);
        // The folder to expand into already exists as a link to another place; nothing may be
        // written through it, which the still empty elsewhere shows.
        std::filesystem::create_directory_symlink(elsewhere.path(), folder / "Big");
        Outcome outcome = RunJadgen({Shown(folder.path())}, ".", kInEnglish);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(outcome.err.starts_with("jadgen: " + Shown(folder / "Big") + " is not a folder of its own"))
            << outcome.err;
        EXPECT_TRUE(std::filesystem::is_empty(elsewhere.path()));
    }
    {
        TempDir folder;
        WriteFile(folder / "Big.cod", testing_support::MakeZip({{"notes.txt", Module(130000)}}, false));
        Outcome outcome = RunJadgen({Shown(folder.path())}, ".", kInEnglish);
        EXPECT_EQ(outcome.status, 1);
        EXPECT_TRUE(outcome.err.starts_with("jadgen: the archive held no .cod file")) << outcome.err;
    }
}

// A jadgen with no UNZDLL.DLL beside it says where it looked.
TEST(Jadgen, AMissingLibraryIsLookedForInNamedPlaces) {
    if (std::getenv("JADGEN_COMMAND")) GTEST_SKIP() << "runs its own copy of the Linux program";
    TempDir alone, folder;
    // The program looks beside itself first, so a copy alone in a new folder has no library next
    // to it.
    std::filesystem::copy_file(JADGEN_PATH, alone / "jadgen");
    WriteFile(folder / "Big.cod", testing_support::MakeZip({{"Big.cod", Module(130000)}}, false));
    // With ownProgram false, the first argument is the program to start: the copy, not the built
    // jadgen.
    Outcome outcome = RunJadgen({(alone / "jadgen").string(), folder.str()}, ".", RunSettings{kEnglish, false});
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err, Line(kNotInitialized) + "jadgen: UNZDLL.DLL could not be loaded; looked for " +
                               (alone / "UNZDLL.DLL").string() + ", then UNZDLL.DLL in the system's library path\n");
    EXPECT_FALSE(std::filesystem::exists(folder / "Big"));
}

// An application of two modules, as the tests below find it.
struct GameFolder {
    // Both modules import net_rim_cldc, and Game also imports Game-1, which gives the dependency
    // test a duplicate and an own module to drop. The creation times differ, 1300000000 and 7, so
    // a test can tell whose was taken.
    GameFolder() {
        using testing_support::CodLayout;
        WriteFile(folder / "Game.cod",
                  testing_support::MakeCod(CodLayout{{"Game", "2.1"},
                                                     {{"net_rim_cldc", "4.5"}, {"Game-1", "2.1"}, {"net_rim_os", "4.5"}},
                                                     1300000000}));
        WriteFile(folder / "Game-1.cod",
                  testing_support::MakeCod(CodLayout{{"Game-1", "2.1"}, {{"net_rim_cldc", "4.5"}, {"lib_x", "1"}}, 7}));
    }
    TempDir folder;
};

// Each byte gives two hex digits and a space: the 20 bytes of a SHA-1 give 60 characters, and
// dropping the last space leaves 59.
std::string Sha1Line(const std::string& bytes) {
    std::string line;
    const platform::Sha1Digest digest = *platform::Sha1Of(bytes);
    for (uint8_t byte : digest) {
        char hex[4];
        std::snprintf(hex, sizeof hex, "%02x ", byte);
        line += hex;
    }
    line.pop_back();
    return line;
}

// Two runs on one folder: the second writes Game.jad anew without --from-cod, so its values show
// what the option changed.
TEST(Jadgen, FromCodTakesWhatTheModulesSay) {
    GameFolder game;
    Outcome outcome = RunJadgen({"--from-cod", "--app-version", "3.0", Shown(game.folder.path())});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(outcome.err, "");
    std::string jad = ReadFile(game.folder / "Game.jad");
    // The typed version wins over the module's own.
    EXPECT_NE(jad.find("MIDlet-Version: 3.0\n"), std::string::npos) << jad;
    // Imports in list order (Game-1.cod first), without the application's own.
    EXPECT_NE(jad.find("RIM-COD-Module-Dependencies: net_rim_cldc,lib_x,net_rim_os\n"), std::string::npos) << jad;
    // The time is that of Game.cod, the main module, and not the 7 of Game-1.cod.
    EXPECT_NE(jad.find("RIM-COD-Creation-Time: 1300000000\n"), std::string::npos) << jad;

    // Without the option, the dialog's values stand.
    ASSERT_EQ(RunJadgen({Shown(game.folder.path())}).status, 0);
    jad = ReadFile(game.folder / "Game.jad");
    EXPECT_NE(jad.find("RIM-COD-Module-Dependencies: net_rim_cldc\n"), std::string::npos) << jad;
    EXPECT_NE(jad.find("MIDlet-Version: 1.0\n"), std::string::npos) << jad;
}

// Neither case is an error: what cannot be taken from a module is explained on standard error, and
// the run still ends with status 0. A version that fails the check leaves the default 1.0.
TEST(Jadgen, FromCodSaysWhatItCannotTake) {
    TempDir folder;
    WriteFile(folder / "Odd.cod", testing_support::MakeCod({{"Odd", "1.0beta"}, {}, 5}));
    Outcome outcome = RunJadgen({"--from-cod", Shown(folder.path())}, ".", kInEnglish);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.err, "jadgen: the module's own version \"1.0beta\" does not pass the version check: the "
                           "version stays \"1.0\"\n");
    WriteFile(folder / "Odd.cod", "not a module");
    outcome = RunJadgen({"--from-cod", Shown(folder.path())}, ".", kInEnglish);
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(outcome.err.starts_with("jadgen: no listed file is a readable module")) << outcome.err;
}

// The hash line takes the number of the size line before it: RIM-COD-SHA1-1 for the sibling,
// RIM-COD-SHA1 without a number for the main module.
TEST(Jadgen, Sha1FollowsEachSize) {
    GameFolder game;
    Outcome outcome = RunJadgen({"--sha1", Shown(game.folder.path())});
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    std::string jad = ReadFile(game.folder / "Game.jad");
    std::string game1 = ReadFile(game.folder / "Game-1.cod");
    std::string game0 = ReadFile(game.folder / "Game.cod");
    EXPECT_TRUE(jad.ends_with("\nRIM-COD-URL-1: Game-1.cod\nRIM-COD-Size-1: " + std::to_string(game1.size()) +
                              "\nRIM-COD-SHA1-1: " + Sha1Line(game1) + "\nRIM-COD-URL: Game.cod\nRIM-COD-Size: " +
                              std::to_string(game0.size()) + "\nRIM-COD-SHA1: " + Sha1Line(game0)))
        << jad;
}

// Follows one folder through three states: modules alone, modules with a fresh descriptor, and
// modules changed after it was written. Findings go to standard output and give status 1; a folder
// without findings gives status 0.
TEST(Jadgen, CheckFindsWhatTheDeviceWouldRefuse) {
    GameFolder game;
    Outcome clean = RunJadgen({"check", Shown(game.folder.path())});
    EXPECT_EQ(clean.status, 0) << clean.out << clean.err;
    EXPECT_EQ(clean.out, "");

    ASSERT_EQ(RunJadgen({"--sha1", Shown(game.folder.path())}).status, 0);
    EXPECT_EQ(RunJadgen({"check", Shown(game.folder.path())}).status, 0);
    // One more byte makes both the size and the hash in Game.jad out of date.
    WriteFile(game.folder / "Game-1.cod", ReadFile(game.folder / "Game-1.cod") + "x");
    WriteFile(game.folder / "Game.v2.cod", testing_support::MakeCod({{"Game.v2", "1"}, {}, 1}));
    Outcome stale = RunJadgen({"check", Shown(game.folder.path())});
    EXPECT_EQ(stale.status, 1);
    EXPECT_NE(stale.out.find("Game.v2.cod: "), std::string::npos) << stale.out;
    EXPECT_NE(stale.out.find("Game.jad: "), std::string::npos) << stale.out;
    // It writes nothing into the folder.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(game.folder.path()), {}), 4);

    EXPECT_EQ(RunJadgen({"check"}).status, 2);
    // A lone sibling archive is checked for what it holds, and left as it is.
    TempDir packed;
    std::string module = testing_support::MakeCod({{"Pack", "1"}, {}, 1});
    module.resize(130000, '\0');
    WriteFile(packed / "Pack.cod",
              testing_support::MakeZip({{"Pack.cod", module}, {"Pack-2.cod", testing_support::MakeCod({{"Pack-2", "1"}, {}, 1})}},
                                       false));
    Outcome lone = RunJadgen({"check", Shown(packed.path())});
    EXPECT_EQ(lone.status, 1);
    // A member is named by the archive, a slash and its own name. The first finding concerns
    // Pack-2.cod, so the padded Pack.cod drew none before it.
    EXPECT_TRUE(lone.out.starts_with("Pack.cod/Pack-2.cod: ")) << lone.out;
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(packed.path()), {}), 1);
    // A folder that does not exist is a failed check, status 1, while the missing argument above
    // is a usage error, status 2.
    EXPECT_EQ(RunJadgen({"check", Shown(game.folder / "missing")}).status, 1);
}
namespace languages {

using platform::Language;

// The language settings and options of a run, and the language it speaks:
// on POSIX, and as jadgen.exe under Wine, which follows the Windows user
// interface language. Wine makes that from LC_ALL, LC_MESSAGES or LANG
// alone, English for a C locale, and never reads LANGUAGE.
struct LanguageCase {
    std::vector<std::string> environment;
    std::vector<std::string> options;
    Language expected;
    Language underWine;
};

// The rows go from the environment to the options that overrule it. The two expected languages
// differ for a C locale, for no locale at all and for LANGUAGE. The last row repeats --lang: the
// later one wins.
const LanguageCase kLanguageCases[] = {
    {{"LANG=en_US.UTF-8"}, {}, Language::English, Language::English},
    {{"LANG=zh_CN.UTF-8"}, {}, Language::Chinese, Language::Chinese},
    {{"LANG=C.UTF-8"}, {}, Language::Chinese, Language::English},
    {{}, {}, Language::Chinese, Language::English},
    {{"LANGUAGE=en", "LANG=zh_CN.UTF-8"}, {}, Language::English, Language::Chinese},
    {{"LANG=en_US.UTF-8"}, {"--lang", "zh"}, Language::Chinese, Language::Chinese},
    {{"LANG=zh_CN.UTF-8"}, {"--lang=en"}, Language::English, Language::English},
    {{"LANG=C.UTF-8"}, {"--lang", "zh", "--lang", "en"}, Language::English, Language::English},
};

std::string Described(const LanguageCase& example) {
    std::string shown;
    for (const std::string& word : example.environment) shown += word + " ";
    for (const std::string& word : example.options) shown += word + " ";
    return shown;
}

TEST(JadgenLanguage, MessagesHelpAndErrorsSpeakTheChosenLanguage) {
    // Taken by copy, because under Wine the expected language is replaced in place.
    for (LanguageCase example : kLanguageCases) {
        SCOPED_TRACE(Described(example));
        if (WinePaths()) example.expected = example.underWine;
        auto run = [&](std::vector<std::string> words) {
            words.insert(words.begin(), example.options.begin(), example.options.end());
            return RunJadgen(words, ".", RunSettings{example.environment});
        };
        TempDir empty;
        Outcome failure = run({Shown(empty.path())});
        EXPECT_EQ(failure.err, std::string(kNoCodFiles.In(example.expected)) + "\n");

        Outcome help = run({"--help"});
        EXPECT_EQ(help.status, 0);
        EXPECT_TRUE(help.out.starts_with(example.expected == Language::English ? "Usage: jadgen" : "用法：jadgen"))
            << help.out;

        Outcome usage = run({"--colour"});
        EXPECT_EQ(usage.status, 2);
        EXPECT_TRUE(usage.err.starts_with(example.expected == Language::English ? "jadgen: unknown option --colour\n"
                                                                                : "jadgen: 未知选项 --colour\n"))
            << usage.err;

        TempDir folder;
        WriteFile(folder / "Demo.cod", "x");
        Outcome success = run({Shown(folder.path())});
        EXPECT_EQ(success.out, testing_support::messages::Success(Shown(folder.path()), example.expected) + "\n");
    }
}

// --lang before a command's name is one of its options.
TEST(JadgenLanguage, ALanguageBeforeTheCommandsName) {
    TempDir folder;
    // The second period makes check report a finding, whose English text shows which language was
    // chosen.
    WriteFile(folder / "Demo.v2.cod", "x");
    // In the second lead --lang=zh comes first, so English output proves that the last one wins
    // before the command's name as well.
    for (const std::vector<std::string>& lead : {std::vector<std::string>{"--lang", "en"}, {"--lang=zh", "--lang=en"}}) {
        std::vector<std::string> words = lead;
        words.insert(words.end(), {"check", Shown(folder.path())});
        Outcome outcome = RunJadgen(words);
        EXPECT_EQ(outcome.status, 1) << outcome.err;
        EXPECT_TRUE(outcome.out.starts_with("Demo.v2.cod: the device refuses a name with more than one period"))
            << outcome.out;
    }
    // A --lang that takes the name for its value is no language.
    EXPECT_EQ(RunJadgen({"--lang", "check"}).status, 2);
}

// The refused value cannot choose the language of its own error, so the message stays in that of
// the run's settings, Chinese by default.
TEST(JadgenLanguage, ALanguageNeitherChineseNorEnglishIsAUsageError) {
    Outcome outcome = RunJadgen({"--lang", "fr", "."});
    EXPECT_EQ(outcome.status, 2);
    EXPECT_TRUE(outcome.err.starts_with("jadgen: --lang 只接受 zh 或 en，而不是 fr\n")) << outcome.err;
}

// The messages may be translated, but the bytes of the descriptor may not depend on --lang.
TEST(JadgenLanguage, TheDescriptorIsTheSameInEitherLanguage) {
    std::string descriptors[2];
    for (int i = 0; i < 2; ++i) {
        TempDir folder;
        WriteFileOfSize(folder / "Demo.cod", 1234);
        WriteFileOfSize(folder / "Demo-1.cod", 56);
        EXPECT_EQ(RunJadgen({"--lang", i == 0 ? "zh" : "en", Shown(folder.path())}).status, 0);
        descriptors[i] = ReadFile(folder / "Demo.jad");
    }
    // Two empty texts would compare equal below, so this rules them out first.
    EXPECT_FALSE(descriptors[0].empty());
    EXPECT_EQ(descriptors[0], descriptors[1]);
}

}  // namespace languages

}  // namespace
