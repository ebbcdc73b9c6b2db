#include "app/resources.h"

#include "app/resource.h"
#include "platform/types.h"

namespace app {
namespace {

using platform::ControlTemplate;
using platform::DialogTemplate;

#define CONTROL_ITEM(text, id, windowClass, style, x, y, cx, cy) {text, id, windowClass, style, x, y, cx, cy},
#define DIALOG_EX_BEGIN(id, x, y, cx, cy, style, exStyle, caption, pointSize, font) \
    const ControlTemplate kControls_##id[] = {
#define DIALOG_BEGIN(id, x, y, cx, cy, style, caption, pointSize, font) const ControlTemplate kControls_##id[] = {
#define DIALOG_END() };
#include "app/resource_script.h"
#undef DIALOG_EX_BEGIN
#undef DIALOG_BEGIN
#undef DIALOG_END
#undef CONTROL_ITEM

#define CONTROL_ITEM(text, id, windowClass, style, x, y, cx, cy)
#define DIALOG_EX_BEGIN(id, x, y, cx, cy, style, exStyle, caption, pointSize, font) \
    {id, true, x, y, cx, cy, style, exStyle, caption, pointSize, font, kControls_##id},
#define DIALOG_BEGIN(id, x, y, cx, cy, style, caption, pointSize, font) \
    {id, false, x, y, cx, cy, style, 0, caption, pointSize, font, kControls_##id},
#define DIALOG_END()
const DialogTemplate kDialogs[] = {
#include "app/resource_script.h"
};
#undef DIALOG_EX_BEGIN
#undef DIALOG_BEGIN
#undef DIALOG_END
#undef CONTROL_ITEM

#define STRING_ITEM(id, text) {id, text},
const platform::StringResource kStrings[] = {
#include "app/resource_script.h"
};
#undef STRING_ITEM

#define ICON_ITEM(id, file) id,
const int kIcons[] = {
#include "app/resource_script.h"
};
#undef ICON_ITEM

const platform::ResourceTable kResources = {kDialogs, kStrings, kIcons};

}  // namespace

const platform::ResourceTable& Resources() { return kResources; }

}  // namespace app
