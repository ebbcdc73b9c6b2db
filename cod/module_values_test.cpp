/*
 * Checks the values derived from lists of modules. Readable modules are built as .cod bytes from a
 * layout and go through ReadCodContents, so a fault in the reader would show up here too, while
 * unreadable ones are put together directly. The tables vary list order, sibling numbers, repeated
 * imports and odd names; the last tests cover a base that cannot be read and lists without any
 * readable module.
 */
#include "cod/module_values.h"

#include <gtest/gtest.h>

#include "tests/support/cod_writer.h"

namespace {

using testing_support::CodLayout;

ListedCod Module(const char* fileName, CodLayout layout) {
    return {fileName, ReadCodContents(testing_support::MakeCod(layout))};
}

ListedCod Unreadable(const char* fileName) { return {fileName, UnreadableCod{kCodCannotBeRead}}; }

// The two modules import each other, so each list that holds both must drop both names. Their
// times differ by one, which tells which of them was taken as the base.
const CodLayout kDemo = {{"Demo", "2.1"}, {{"net_rim_cldc", "4.5"}, {"Demo-1", "2.1"}, {"net_rim_bb_lib", "4.5"}}, 1300000001};
const CodLayout kDemo1 = {{"Demo-1", "2.1"}, {{"Demo", "2.1"}, {"net_rim_cldc", "4.5"}, {"net_rim_crypto", "1"}}, 1300000002};

// The base does not depend on list order, but the dependencies do. With Demo-1.cod first, its
// net_rim_cldc and net_rim_crypto come before net_rim_bb_lib, which only Demo adds. Where both
// files carry a sibling number, the first listed is the base, though the second holds the module
// Demo.
TEST(ModuleValues, BaseModuleAndDependenciesInListOrder) {
    const struct {
        const char* what;
        std::vector<ListedCod> listed;
        const char* name;
        uint32_t creationTime;
        const char* dependencies;
    } cases[] = {
        {"base listed first", {Module("Demo.cod", kDemo), Module("Demo-1.cod", kDemo1)}, "Demo", 1300000001,
         "net_rim_cldc,net_rim_bb_lib,net_rim_crypto"},
        {"base listed last", {Module("Demo-1.cod", kDemo1), Module("Demo.cod", kDemo)}, "Demo", 1300000001,
         "net_rim_cldc,net_rim_crypto,net_rim_bb_lib"},
        {"no file without a sibling number", {Module("Demo-1.cod", kDemo1), Module("Demo-2.cod", kDemo)}, "Demo-1",
         1300000002, "net_rim_cldc,net_rim_crypto,net_rim_bb_lib"},
        {"an unreadable sibling still is the application's own",
         {Module("Demo.cod", {{"Demo", "1"}, {{"Demo-2", "1"}, {"Lib", "1"}, {"Demo-3", "1"}}}), Unreadable("Demo-2.cod"),
          Unreadable("Demo-3.COD")},
         "Demo", 1300000000, "Lib"},
        {"a module named unlike its file", {Module("Demo.cod", {{"Other", "1"}, {{"Other", "1"}, {"Demo", "1"}, {"Lib", "2"}}})},
         "Other", 1300000000, "Lib"},
        {"repeated imports", {Module("Demo.cod", {{"Demo", "1"}, {{"Lib", "1"}, {"Lib", "2"}, {"Alib", "1"}, {"Lib", "1"}}})},
         "Demo", 1300000000, "Lib,Alib"},
        {"nothing else imported", {Module("Demo.cod", {{"Demo", "1"}, {}})}, "Demo", 1300000000, ""},
    };
    for (const auto& c : cases) {
        auto values = DeriveModuleValues(c.listed);
        // ASSERT rather than EXPECT, because the lines below dereference both optionals.
        ASSERT_TRUE(values) << c.what;
        ASSERT_TRUE(values->base) << c.what;
        EXPECT_EQ(values->base->name, CString(c.name)) << c.what;
        EXPECT_EQ(values->base->creationTime, c.creationTime) << c.what;
        EXPECT_EQ(values->dependencies, CString(c.dependencies)) << c.what;
    }
}

// The two flags are independent, and a value that cannot be used is still handed over unchanged.
TEST(ModuleValues, WhetherNameAndVersionCanStandInTheForm) {
    const struct {
        CodModuleName own;
        bool nameUsable;
        bool versionUsable;
    } cases[] = {
        {{"Demo", "1.0.12"}, true, true},
        {{"Demo", "1.0a"}, true, false},
        {{"Demo", ""}, true, false},
        {{"Demo", "1 0"}, true, false},
        {{"../x", "1"}, false, true},
        {{"a:b", "1"}, false, true},
        {{"..", "1"}, false, true},
    };
    for (const auto& c : cases) {
        auto values = DeriveModuleValues({Module("Demo.cod", {c.own})});
        ASSERT_TRUE(values && values->base) << c.own.name;
        EXPECT_EQ(values->base->name, CString(c.own.name));
        EXPECT_EQ(values->base->version, CString(c.own.version));
        EXPECT_EQ(values->base->nameUsable, c.nameUsable) << c.own.name;
        EXPECT_EQ(values->base->versionUsable, c.versionUsable) << c.own.version;
    }
}

TEST(ModuleValues, UnreadableBaseGivesDependenciesOnly) {
    // Demo.cod is the base by its file name alone, so Demo-1 does not take its place. The import
    // Demo is still left out, as the unreadable file's stem counts as an own name.
    auto values = DeriveModuleValues({Unreadable("Demo.cod"), Module("Demo-1.cod", kDemo1)});
    ASSERT_TRUE(values);
    EXPECT_FALSE(values->base);
    EXPECT_EQ(values->dependencies, CString("net_rim_cldc,net_rim_crypto"));
}

TEST(ModuleValues, NoReadableModule) {
    EXPECT_FALSE(DeriveModuleValues({}));
    // A sibling archive is not a module either, so this list yields nothing.
    EXPECT_FALSE(DeriveModuleValues({Unreadable("Demo.cod"), {"Demo-1.cod", CodSiblingArchive{}}}));
}

}  // namespace
