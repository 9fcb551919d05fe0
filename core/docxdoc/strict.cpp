// The strict-vocabulary test: whether an opened package speaks the ISO 29500 strict vocabulary
// (the editor then refuses to change style definitions). Answered once per package when it is
// opened and looked up by the document's source afterwards.
#include <map>
#include <mutex>
#include <string_view>

#include "docxdoc/docxdoc.h"
#include "docxdoc/open_internal.h"

namespace oru::docxdoc {

namespace {

bool strict_relationship(std::string_view type) {
    for (std::string_view ns : {"http://purl.oclc.org/ooxml/officeDocument/relationships/",
                                "https://purl.oclc.org/ooxml/officeDocument/relationships/"})
        if (type.substr(0, ns.size()) == ns) return true;
    return false;
}

// Whether the first 4,096 bytes declare xmlns:w as the strict WordprocessingML namespace.
bool strict_declaration(const Bytes* bytes) {
    if (!bytes) return false;
    std::string_view head(reinterpret_cast<const char*>(bytes->data()), std::min<std::size_t>(bytes->size(), 4096));
    for (std::string_view ns : {"http://purl.oclc.org/ooxml/wordprocessingml/main",
                                "https://purl.oclc.org/ooxml/wordprocessingml/main"})
        for (char q : {'"', '\''}) {
            std::string decl = std::string("xmlns:w=") + q + std::string(ns) + q;
            if (head.find(decl) != std::string_view::npos) return true;
        }
    return false;
}

bool compute(const docx::ReadResult& read) {
    for (const auto& r : read.package.relsOf("/"))
        if ((r.Type.size() >= 15 && std::string_view(r.Type).substr(r.Type.size() - 15) == "/officeDocument") &&
            strict_relationship(r.Type))
            return true;
    if (strict_declaration(read.package.part(read.documentPart))) return true;
    if (!read.stylesPart.empty() && strict_declaration(read.package.part(read.stylesPart))) return true;
    return false;
}

struct Entry {
    std::weak_ptr<const void> read;
    bool strict = false;
};

std::mutex& registry_mutex() {
    static std::mutex m;
    return m;
}
std::map<const void*, Entry>& registry() {
    static std::map<const void*, Entry> r;
    return r;
}

}  // namespace

namespace detail {

void registerStrict(const ReadPtr& read) {
    bool strict = compute(*read);
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto& reg = registry();
    for (auto it = reg.begin(); it != reg.end();) it = it->second.read.expired() ? reg.erase(it) : std::next(it);
    reg[read.get()] = Entry{read, strict};
}

}  // namespace detail

bool isStrict(const model::Document& doc) {
    if (doc.format != "docx" || !doc.source) return false;
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto it = registry().find(doc.source.get());
    if (it == registry().end()) return false;
    auto alive = it->second.read.lock();
    return alive && alive.get() == doc.source.get() && it->second.strict;
}

}  // namespace oru::docxdoc
