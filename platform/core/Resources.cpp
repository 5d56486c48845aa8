#include "core/Resources.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

namespace Resources {
namespace {

struct Chain {
    std::mutex lock;
    std::vector<StringTable> tables;
};

Chain& TheChain()
{
    static Chain chain;
    return chain;
}

std::atomic<Language> g_language{English};

const char* FindIn(const StringTable& table, UINT id)
{
    const StringEntry* end = table.entries + table.count;
    const StringEntry* e = std::lower_bound(table.entries, end, id,
                                            [](const StringEntry& a, UINT v) { return a.id < v; });
    return e != end && e->id == id ? e->text : nullptr;
}

} // namespace

void RegisterStringTable(const StringTable& table)
{
    Chain& chain = TheChain();
    std::lock_guard<std::mutex> guard(chain.lock);
    chain.tables.push_back(table);
}

const char* FindString(UINT id)
{
    Chain& chain = TheChain();
    std::lock_guard<std::mutex> guard(chain.lock);
    for (Language lang : {g_language.load(), English}) {
        for (const StringTable& t : chain.tables)
            if (t.language == lang)
                if (const char* s = FindIn(t, id))
                    return s;
    }
    return nullptr;
}

void SetLanguage(Language language) { g_language = language; }
Language GetLanguage() { return g_language; }

} // namespace Resources
