#pragma once

// The content compiler collects every member of every archive in memory, then writes the
// archives. Each generator registers itself with BRISKO_CONTENT_GENERATOR and adds members;
// generators run in the order of their names, so the output never depends on link order.

#include "platform/types.h"

#include <map>
#include <string>
#include <vector>

namespace brisko::tools {

struct ContentMember {
    std::string name;
    std::vector<u8> bytes;
};

class ContentBuild {
public:
    // Adds a member; a second member of the same name in one archive is a build error.
    void add(const std::string& archive, const std::string& member, std::vector<u8> bytes);
    // A member added earlier (nullptr when there is none); generators may read each other's
    // output, but only of generators whose names sort before their own.
    const std::vector<u8>* find(const std::string& archive, const std::string& member) const;
    const std::map<std::string, std::vector<ContentMember>>& archives() const { return archives_; }
    bool failed() const { return failed_; }
    void fail(const std::string& message);

private:
    std::map<std::string, std::vector<ContentMember>> archives_;
    bool failed_ = false;
};

using ContentGenerator = void (*)(ContentBuild&);

struct ContentRegistrar {
    ContentRegistrar(const char* name, ContentGenerator generator);
};

// Every registered generator, sorted by name.
std::vector<std::pair<std::string, ContentGenerator>> content_generators();

} // namespace brisko::tools

#define BRISKO_CONTENT_GENERATOR(name, function)                                                   \
    static const ::brisko::tools::ContentRegistrar brisko_content_registrar_##function(name,       \
                                                                                       function)
