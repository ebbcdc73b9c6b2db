/*
 * Prepares the form for a folder and runs Generate on it, passing on what the message sink does
 * not show. FormForFolder opens the folder and leaves the filling to FormForOpenedFolder; the
 * caller may then change fields before RunGenerate checks the list and generates.
 */
#include "jadgen/folder_generate.h"

#include <string>

#include "cod/folder_scan.h"
#include "cod/name_rules.h"
#include "jadgen/texts.h"
#include "unzip/zip_dll_wrapper.h"

namespace {

using namespace jadgen_texts;

// Covers three results only; for the others it adds nothing.
void ExplainSilentEnd(const GenerateOutcome& outcome, platform::Services& services,
                      const std::function<void(const CString&)>& explain) {
    switch (outcome.result) {
    case GenerateResult::SubfolderUnusable:
        explain(CString(FormatText(kSubfolderUnusable, {outcome.folder.bytes()})));
        break;
    case GenerateResult::NothingExtracted:
        explain(CString(FormatText(kNothingExtracted, {outcome.folder.bytes()})));
        break;
    case GenerateResult::LibraryNotLoaded: {
        std::string places;
        for (const std::string& place : services.LibraryPlaces(kUnzipDllName)) {
            // The separator goes before each place but the first, so none trails.
            if (!places.empty()) places += kPlacesSeparator.Get();
            places += place;
        }
        explain(CString(FormatText(kLibraryNotLoaded, {kUnzipDllName, places})));
        break;
    }
    default:
        break;
    }
}

}  // namespace

GenerateForm FormForFolder(platform::Services& services, const CString& folder) {
    platform::OpenedFolder opened(services, services.OpenFolder(folder));
    return FormForOpenedFolder(services, folder, opened.get());
}

GenerateForm FormForOpenedFolder(platform::Services& services, const CString& folder,
                                 platform::FolderHandle opened) {
    GenerateForm form;
    form.folder = folder;
    CodListing listing;
    // A folder that is not open or cannot be listed is no error here: the list and name keep their
    // defaults, and the texts below are still set.
    if (opened != platform::kNoFolder && ListCodFiles(services, opened, listing)) {
        form.codList = listing.text;
        form.codCount = listing.count;
        if (!form.codList.IsEmpty()) form.name = DeriveSoftwareName(form.codList);
    }
    form.version = kDefaultVersion;
    form.description = kDefaultDescription;
    form.vendor = kDefaultVendor;
    return form;
}

GenerateOutcome RunGenerate(const GenerateForm& form, platform::Services& services, GenerateSink& sink,
                            const GenerateOptions& options, const std::function<void(const CString&)>& explain) {
    // When the check fails, Generate is not run and explain is not called; the outcome carries
    // just the result and folder.
    if (!CheckStoredList(form.codList, sink)) {
        GenerateOutcome unchecked;
        unchecked.result = GenerateResult::NoCodFiles;
        unchecked.folder = form.folder;
        return unchecked;
    }
    GenerateOutcome outcome = Generate(form, services, sink, options);
    // Notes come first, then the reason for a silent end.
    for (const CString& note : outcome.notes) explain(note);
    ExplainSilentEnd(outcome, services, explain);
    return outcome;
}
