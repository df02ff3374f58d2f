#pragma once

#include <QHash>
#include <QString>
#include <utility>
#include <vector>

// A dictionary that keeps its keys in insertion order. Walks go by position, so a walk survives
// insertions and deletions made while it runs.
template <typename V>
class TOrderedDictionary {
public:
    int Count() const { return int(fItems.size()); }
    bool ContainsKey(const QString& Key) const { return fIndex.contains(Key); }
    const QString& KeyAt(int Index) const { return fItems[size_t(Index)].first; }
    V& ValueAt(int Index) { return fItems[size_t(Index)].second; }
    const V& ValueAt(int Index) const { return fItems[size_t(Index)].second; }

    V* Find(const QString& Key)
    {
        const auto it = fIndex.constFind(Key);
        return it == fIndex.constEnd() ? nullptr : &fItems[*it].second;
    }
    const V* Find(const QString& Key) const { return const_cast<TOrderedDictionary*>(this)->Find(Key); }

    // Adds the key at the end, or replaces the value of a present key in its place.
    V& AddOrSetValue(const QString& Key, V Value)
    {
        if (V* present = Find(Key))
            return *present = std::move(Value);
        fIndex.insert(Key, fItems.size());
        fItems.emplace_back(Key, std::move(Value));
        return fItems.back().second;
    }

    bool Remove(const QString& Key)
    {
        const auto it = fIndex.constFind(Key);
        if (it == fIndex.constEnd())
            return false;
        const size_t position = *it;
        fItems.erase(fItems.begin() + qsizetype(position));
        fIndex.erase(it);
        for (size_t i = position; i < fItems.size(); ++i)
            fIndex[fItems[i].first] = i;
        return true;
    }

    void Clear()
    {
        fItems.clear();
        fIndex.clear();
    }

private:
    std::vector<std::pair<QString, V>> fItems;
    QHash<QString, size_t> fIndex;
};
