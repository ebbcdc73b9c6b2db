// Generate on a folder as jadgen runs it, for one folder or for each of a
// collection.
#pragma once

#include <functional>

#include "jad/generate.h"
#include "platform/services.h"

// The form as the dialog fills it once the folder is chosen: its COD list,
// the name proposed from it, and the other boxes' first texts.
GenerateForm FormForFolder(platform::Services& services, const CString& folder);
// The same for the folder, open already.
GenerateForm FormForOpenedFolder(platform::Services& services, const CString& folder,
                                 platform::FolderHandle opened);

// The stored list checked, then Generate; what the dialog leaves unsaid
// (the notes, and the ends that show no message) goes to `explain`, one
// text each.
GenerateOutcome RunGenerate(const GenerateForm& form, platform::Services& services, GenerateSink& sink,
                            const GenerateOptions& options, const std::function<void(const CString&)>& explain);
