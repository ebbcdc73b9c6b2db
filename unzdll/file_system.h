// The two places the library touches the file system: the archive, read a
// piece at a time, and the target folder, the current directory, into which
// members are written. One implementation per platform.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <variant>

#include "unzdll/zip_reader.h"

namespace unzdll {

// The archive, a regular file, opened for reading for the life of the
// request. Other readers may open it meanwhile; writers may not, where the
// system lets the library shut them out (Windows). path is UTF-8. Faults are
// UNZ_ERR_REQUEST.
std::variant<std::unique_ptr<ArchiveReader>, Fault> OpenArchiveFile(const char* path);

// A member's file while it is written, under a temporary name in its folder.
class OutputFile {
public:
    virtual ~OutputFile() = default;  // removes the file unless committed

    virtual std::optional<Fault> Write(ByteView chunk) = 0;

    // Closes the file once everything is written; Commit does so too.
    virtual std::optional<Fault> Finish() = 0;

    // Makes the folders on the way that are still missing, then renames the
    // finished file over its final name. An existing file there is replaced;
    // an existing link is replaced, not followed.
    virtual std::optional<Fault> Commit() = 0;
};

using MemberPath = std::span<const std::string_view>;

// The current directory, as it was when the request began. Folders on the way
// are made as needed; one that is a link (or junction) is refused, so no
// link left in the tree can lead a write elsewhere.
class TargetFolder {
public:
    static std::variant<std::unique_ptr<TargetFolder>, Fault> OpenCurrent();

    virtual ~TargetFolder() = default;

    // The bytes that this process may still write on the folder's file system.
    virtual std::variant<std::uint64_t, Fault> FreeBytes() = 0;

    // Makes every component of path a folder.
    virtual std::optional<Fault> MakeFolders(MemberPath path) = 0;

    // Starts the file whose last component path names, folders before it made.
    virtual std::variant<std::unique_ptr<OutputFile>, Fault> StartFile(MemberPath path) = 0;

    // Starts the file as StartFile does, but makes no folder, so that it can
    // run ahead of the members before it, on any thread: the file waits in
    // the deepest folder on its way that exists, and Commit makes the rest.
    virtual std::variant<std::unique_ptr<OutputFile>, Fault> StartFileAhead(MemberPath path) = 0;
};

}  // namespace unzdll
