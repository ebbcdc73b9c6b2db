/*
 * Finds dialogs and strings by a linear scan: the first entry with the id wins, and an unknown id
 * gives null.
 */
#include "platform/resources.h"

namespace platform {

const DialogTemplate* ResourceTable::FindDialog(int id) const {
    for (const DialogTemplate& dialog : dialogs) {
        if (dialog.id == id) return &dialog;
    }
    return nullptr;
}

const char* ResourceTable::FindString(unsigned id) const {
    for (const StringResource& entry : strings) {
        if (entry.id == id) return entry.text;
    }
    return nullptr;
}

}  // namespace platform
