#pragma once

#include <string>
#include <vector>

namespace testing_support {

struct ZipMember {
    std::string name;
    std::string data;
};

// A plain zip archive of the members, stored or deflated, as the tests need
// one; UNZDLL.DLL's own tests make the unusual ones.
std::string MakeZip(const std::vector<ZipMember>& members, bool deflate = true);

}  // namespace testing_support
