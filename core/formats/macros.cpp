/*
 * Detects macro projects when a package is read, and remembers the count per document source in a
 * registry shared by the whole process. A model::Document then needs only its source pointer to be
 * asked. After opening, note_macros() stores the count, and macro_projects(doc) looks it up; both
 * hold the same mutex. Entries keep weak references, so the registry never keeps a source alive,
 * and each note prunes expired entries.
 */
#include "formats/macros.h"

#include <map>
#include <memory>
#include <mutex>
#include <string_view>

namespace oru::formats {

namespace {

constexpr std::string_view kVbaProjectType = "application/vnd.ms-office.vbaProject";
constexpr std::string_view kVbaProjectRel = "http://schemas.microsoft.com/office/2006/relationships/vbaProject";

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// Media types compare without regard to ASCII case.
bool same_type(std::string_view a, std::string_view b) {
    // Different lengths can never match. Otherwise characters are compared with ASCII uppercase
    // folded to lowercase.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] - 'A' + 'a') : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] - 'A' + 'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

// The weak_ptr lets a lookup confirm the address still belongs to the source that was noted. The
// raw address alone could be reused once that source is freed.
struct Entry {
    std::weak_ptr<const void> source;
    std::size_t projects = 0;
};

std::mutex& registry_mutex() {
    // Function-local statics are built on first use, whatever order files initialise in.
    static std::mutex m;
    return m;
}
std::map<const void*, Entry>& registry() {
    static std::map<const void*, Entry> r;
    return r;
}

}  // namespace

std::size_t macro_projects(const docx::ReadResult& read) {
    const auto& pkg = read.package;
    for (const auto& [name, data] : pkg.parts) {
        (void)data;
        auto type = pkg.contentTypeOf(name);
        // Any one part of the project media type returns 1, however many such parts exist.
        if (type && same_type(*type, kVbaProjectType)) return 1;
    }
    // A project related from the document under another media type is still one.
    for (const auto& r : pkg.relsOf(read.documentPart))
        if (r.Type == kVbaProjectRel) return 1;
    return 0;
}

std::size_t macro_projects(const odt::OdtDocument& read) {
    if (!read.package) return 0;
    // Basic libraries live under "Basic/", libraries in other script languages under "Scripts/".
    for (const auto& [path, bytes] : read.package->parts.entries()) {
        (void)bytes;
        // Part paths and manifest entries are both checked, so a library listed in either one
        // counts.
        if (starts_with(path, "Basic/") || starts_with(path, "Scripts/")) return 1;
    }
    for (const auto& e : read.package->manifest.entries)
        if (starts_with(e.fullPath, "Basic/") || starts_with(e.fullPath, "Scripts/")) return 1;
    return 0;
}

void note_macros(const model::Document& doc, std::size_t projects) {
    if (!doc.source) return;
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto& reg = registry();
    // Expired sources are dropped on every note, so the map only grows with live sources.
    for (auto it = reg.begin(); it != reg.end();) it = it->second.source.expired() ? reg.erase(it) : std::next(it);
    // A count of 0 removes any earlier entry for that source.
    if (projects) reg[doc.source.get()] = Entry{doc.source, projects};
    else reg.erase(doc.source.get());
}

std::size_t macro_projects(const model::Document& doc) {
    if (!doc.source) return 0;
    std::lock_guard<std::mutex> lock(registry_mutex());
    auto it = registry().find(doc.source.get());
    if (it == registry().end()) return 0;
    auto alive = it->second.source.lock();
    // A failed lock, or a live object at another address, means the entry is stale, and 0 is
    // returned.
    return alive && alive.get() == doc.source.get() ? it->second.projects : 0;
}

}  // namespace oru::formats
