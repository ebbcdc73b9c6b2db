/*
 * Builds the resource tables twice from one include, first in Chinese, then in English; the _zh
 * and _en suffixes keep the two sets of names apart, and the macros are undefined in between so
 * they can be redefined.
 */
#include "app/resources.h"

#include "app/resource.h"
#include "platform/types.h"

namespace app {
namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

#define TR(chinese, english) chinese
#define BY_LANGUAGE(chinese, english) chinese
#define MOLTRAVIK_TABLE(name) name##_zh
#include "app/resource_tables.inc"
#undef MOLTRAVIK_TABLE
#undef BY_LANGUAGE
#undef TR

#define TR(chinese, english) english
#define BY_LANGUAGE(chinese, english) english
#define MOLTRAVIK_TABLE(name) name##_en
#include "app/resource_tables.inc"
#undef MOLTRAVIK_TABLE
#undef BY_LANGUAGE
#undef TR

}  // namespace

const platform::ResourceTable& Resources(platform::Language language) {
    // A language other than English gets the Chinese table.
    return language == platform::Language::English ? kResources_en : kResources_zh;
}

const platform::ResourceTable& Resources() { return Resources(platform::CurrentLanguage()); }

}  // namespace app
