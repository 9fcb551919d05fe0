// One resolver per document source, shared by every document that holds the source. An entry
// lives as long as its source: it is dropped (and a new source at the same address gets its own)
// once the source is gone.
#include <map>
#include <mutex>

#include "docx/reader.h"
#include "odt/tree.h"
#include "styles/docx_resolver.h"
#include "styles/odt_resolver.h"
#include "styles/overlay.h"
#include "styles/styles.h"

namespace oru::styles {

namespace {

struct Entry {
    std::weak_ptr<const void> source;
    std::shared_ptr<const render::StyleResolver> resolver;  // reads the source without owning it
    std::shared_ptr<const DefinedOverlay> overlay;           // for the last styles map with definitions
};

std::mutex& cache_mutex() {
    static std::mutex m;
    return m;
}

std::map<const void*, Entry>& cache() {
    static std::map<const void*, Entry> c;
    return c;
}

std::shared_ptr<const render::StyleResolver> build(const model::Document& doc) {
    if (doc.format == "docx") return std::make_shared<DocxResolver>(*static_cast<const docx::ReadResult*>(doc.source.get()));
    return std::make_shared<OdtResolver>(*static_cast<const odt::OdtDocument*>(doc.source.get()));
}

bool same_owner(const std::weak_ptr<const void>& a, const model::Src& b) {
    return !a.owner_before(b) && !b.owner_before(a);
}

}  // namespace

std::shared_ptr<const render::StyleResolver> resolver_for(const model::Document& doc) {
    if (!doc.source || (doc.format != "docx" && doc.format != "odt"))
        return {std::shared_ptr<const render::StyleResolver>(), &render::null_resolver()};
    std::shared_ptr<const render::StyleResolver> resolver;
    {
        std::lock_guard<std::mutex> lock(cache_mutex());
        auto& c = cache();
        for (auto it = c.begin(); it != c.end();)
            it = it->second.source.expired() ? c.erase(it) : std::next(it);
        auto it = c.find(doc.source.get());
        if (it == c.end() || !same_owner(it->second.source, doc.source))
            it = c.insert_or_assign(doc.source.get(), Entry{doc.source, build(doc), nullptr}).first;
        resolver = it->second.resolver;
        if (has_definitions(doc.styles)) {
            // Styles defined in the editor lay over the source's; one overlay per styles map.
            if (!it->second.overlay || !it->second.overlay->made_for(doc.styles))
                it->second.overlay = std::make_shared<DefinedOverlay>(resolver, doc.styles);
            resolver = it->second.overlay;
        }
    }
    // The handle keeps the source alive for as long as the caller holds the resolver.
    struct Held {
        model::Src source;
        std::shared_ptr<const render::StyleResolver> resolver;
    };
    auto held = std::make_shared<Held>(Held{doc.source, resolver});
    return {held, resolver.get()};
}

}  // namespace oru::styles
