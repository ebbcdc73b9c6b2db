// jadgen serve: the folder's descriptor and modules over plain HTTP, so
// that a handheld on the same network installs the application from its
// browser.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

struct ServeOptions {
    std::string folder;
    int port = 8000;                // 0 picks a free port
    std::string bind = "0.0.0.0";  // an IPv4 address; 0.0.0.0 is every one
};

// The "FILE: text" lines that checking the folder's descriptors finds.
using ServeCheckFindings = std::function<std::vector<std::string>(const std::string& folder)>;

// Serves until Ctrl-C or SIGTERM. The URLs to open go to `out`, the check
// findings, the request log and every failure to `err`. Returns the exit
// status: 0 after a stop, 1 when it cannot start, 2 for a bad port or
// address.
int RunServe(const ServeOptions& options, const ServeCheckFindings& checkFindings, std::FILE* out, std::FILE* err);

// `serve [--port N] [--bind ADDRESS] FOLDER`, argv[0] being "serve".
int ServeCommand(const std::vector<std::string>& words, const ServeCheckFindings& checkFindings);
