#pragma once
// An immutable map that keeps its keys in insertion order (the story maps, styles, lists, assets:
// the order in which stories are visited is the order of their keys). Copies share the entries;
// set() and erase() build a new map and leave this one as it was.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace oru::model {

template <typename T>
class OrderedMap {
public:
    using Entry = std::pair<std::string, T>;
    using Entries = std::vector<Entry>;

    OrderedMap() = default;
    explicit OrderedMap(Entries entries) {
        // Later duplicates replace earlier ones, in one pass.
        Entries unique;
        unique.reserve(entries.size());
        std::unordered_map<std::string_view, std::size_t> at;
        for (auto& e : entries) {
            auto it = at.find(e.first);
            if (it != at.end()) {
                unique[it->second].second = std::move(e.second);
                continue;
            }
            unique.push_back(std::move(e));  // reserved: the keys viewed below never move
            at.emplace(unique.back().first, unique.size() - 1);
        }
        if (!unique.empty()) entries_ = std::make_shared<const Entries>(std::move(unique));
    }

    std::size_t size() const { return entries_ ? entries_->size() : 0; }
    bool empty() const { return size() == 0; }
    const T* find(std::string_view key) const {
        if (!entries_) return nullptr;
        for (const auto& e : *entries_)
            if (e.first == key) return &e.second;
        return nullptr;
    }
    bool contains(std::string_view key) const { return find(key) != nullptr; }

    // A new map with the key set in place (or appended when new).
    OrderedMap set(std::string_view key, T value) const {
        Entries copy = entries_ ? *entries_ : Entries{};
        bool replaced = false;
        for (auto& e : copy)
            if (e.first == key) {
                e.second = std::move(value);
                replaced = true;
            }
        if (!replaced) copy.emplace_back(std::string(key), std::move(value));
        OrderedMap out;
        out.entries_ = std::make_shared<const Entries>(std::move(copy));
        return out;
    }
    // A new map without the key (this very map when the key is absent).
    OrderedMap erase(std::string_view key) const {
        if (!contains(key)) return *this;
        Entries copy;
        for (const auto& e : *entries_)
            if (e.first != key) copy.push_back(e);
        OrderedMap out;
        if (!copy.empty()) out.entries_ = std::make_shared<const Entries>(std::move(copy));
        return out;
    }

    const Entries& entries() const {
        static const Entries none;
        return entries_ ? *entries_ : none;
    }
    auto begin() const { return entries().begin(); }
    auto end() const { return entries().end(); }

    bool same(const OrderedMap& o) const { return entries_ == o.entries_; }

private:
    std::shared_ptr<const Entries> entries_;
};

}  // namespace oru::model
