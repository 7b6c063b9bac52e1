/*
 * Gathers generator functions in a process-wide list before main starts, then holds the archive
 * members they produce in memory. Registrar objects fill the list, content_generators() hands out
 * a sorted copy, and each generator called with a ContentBuild adds or looks up members there.
 * Errors are printed at once and kept in a flag for the caller to check.
 */
#include "contentc/content_build.h"

#include <algorithm>
#include <cstdio>

namespace brisko::tools {

namespace {

// Built on first call, so registrars in other source files can run during static initialisation in
// whatever order.
std::vector<std::pair<std::string, ContentGenerator>>& registry() {
    static std::vector<std::pair<std::string, ContentGenerator>> generators;
    return generators;
}

} // namespace

void ContentBuild::add(const std::string& archive, const std::string& member,
                       std::vector<u8> bytes) {
    // Creates the archive's entry on first use; find() avoids operator[] so that a lookup adds
    // nothing.
    auto& members = archives_[archive];
    for (const auto& m : members) {
        if (m.name == member) {
            // The first member's bytes stay; the new ones are dropped.
            fail("member " + member + " added twice to " + archive);
            return;
        }
    }
    members.push_back({member, std::move(bytes)});
}

const std::vector<u8>* ContentBuild::find(const std::string& archive,
                                          const std::string& member) const {
    auto it = archives_.find(archive);
    if (it == archives_.end()) {
        return nullptr;
    }
    for (const auto& m : it->second) {
        if (m.name == member) {
            return &m.bytes;
        }
    }
    return nullptr;
}

void ContentBuild::fail(const std::string& message) {
    std::fprintf(stderr, "contentc: %s\n", message.c_str());
    // Never reset, so one failure marks the whole build.
    failed_ = true;
}

ContentRegistrar::ContentRegistrar(const char* name, ContentGenerator generator) {
    registry().emplace_back(name, generator);
}

std::vector<std::pair<std::string, ContentGenerator>> content_generators() {
    auto list = registry();
    std::sort(list.begin(), list.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    return list;
}

} // namespace brisko::tools
