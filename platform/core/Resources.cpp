/*
 * Groups the registered resource tables by module and finds their entries by id. RegisterTable and
 * UnregisterTable maintain the module list; the Find functions share one template that walks
 * modules, then languages, then does a binary search in each matching table. A mutex guards the
 * list, while the language is a separate atomic. Results point into the registered tables, so they
 * are usable only while the binary that holds the table stays loaded.
 */
#include "core/Resources.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>
#include <vector>

namespace Resources {
namespace {

// Name and kind together identify a module, so a program and a library of the same name stay
// apart. The table pointers are borrowed.
struct Module {
    const char* name;
    ModuleKind kind;
    std::vector<const ResourceTable*> tables;
};

struct Chain {
    std::mutex lock;
    std::vector<Module> modules; // programs first, then libraries in load order
};

// Never destroyed: libraries unregister from their static destructors, which may run after this
// file's statics would have gone.
Chain& TheChain()
{
    // Built on first use, so tables can register during static initialisation in whatever order
    // binaries load.
    static Chain* chain = new Chain;
    return *chain;
}

std::atomic<Language> g_language{English};

// Needs ids in ascending order. With ids 10, 20, 30 a search for 25 stops at 30, whose id differs,
// and gives nullptr.
template <typename T>
const T* FindById(const T* items, std::size_t count, UINT id)
{
    const T* end = items + count;
    const T* it = std::lower_bound(items, end, id, [](const T& a, UINT v) { return a.id < v; });
    return it != end && it->id == id ? it : nullptr;
}

// The two member pointers select an array and its count. With Polish current, an English entry in
// the program wins over a Polish one in a library.
template <typename T>
const T* FindInChain(const T* const ResourceTable::*items, const std::size_t ResourceTable::*count, UINT id)
{
    Chain& chain = TheChain();
    const Language current = g_language.load();
    std::lock_guard<std::mutex> guard(chain.lock);
    for (const Module& module : chain.modules) {
        for (Language language : {current, English}) {
            for (const ResourceTable* table : module.tables)
                if (table->language == language)
                    if (const T* found = FindById(table->*items, table->*count, id))
                        return found;
            // With English current the list names it twice; one pass is enough.
            if (current == English)
                break;
        }
    }
    return nullptr;
}

} // namespace

void RegisterTable(const ResourceTable& table)
{
    Chain& chain = TheChain();
    std::lock_guard<std::mutex> guard(chain.lock);
    auto same = [&](const Module& m) { return std::strcmp(m.name, table.module) == 0 && m.kind == table.kind; };
    auto module = std::find_if(chain.modules.begin(), chain.modules.end(), same);
    if (module == chain.modules.end()) {
        // A new program goes before the first library: P1, L1 becomes P1, P2, L1.
        auto place = table.kind == ModuleKind::Program
                         ? std::find_if(chain.modules.begin(), chain.modules.end(),
                                        [](const Module& m) { return m.kind == ModuleKind::Library; })
                         : chain.modules.end();
        module = chain.modules.insert(place, Module{table.module, table.kind, {}});
    }
    module->tables.push_back(&table);
}

void UnregisterTable(const ResourceTable& table)
{
    Chain& chain = TheChain();
    std::lock_guard<std::mutex> guard(chain.lock);
    for (auto module = chain.modules.begin(); module != chain.modules.end(); ++module) {
        auto& tables = module->tables;
        tables.erase(std::remove(tables.begin(), tables.end(), &table), tables.end());
        if (tables.empty()) {
            // erase invalidates the iterator, so the loop must end here.
            chain.modules.erase(module);
            return;
        }
    }
}

const char* FindString(UINT id)
{
    const StringEntry* entry = FindInChain(&ResourceTable::strings, &ResourceTable::stringCount, id);
    return entry ? entry->text : nullptr;
}

const DialogTemplate* FindDialog(UINT id)
{
    return FindInChain(&ResourceTable::dialogs, &ResourceTable::dialogCount, id);
}

const MenuTemplate* FindMenu(UINT id)
{
    return FindInChain(&ResourceTable::menus, &ResourceTable::menuCount, id);
}

const AcceleratorTable* FindAccelerators(UINT id)
{
    return FindInChain(&ResourceTable::accelerators, &ResourceTable::acceleratorCount, id);
}

const ToolbarTemplate* FindToolbar(UINT id)
{
    return FindInChain(&ResourceTable::toolbars, &ResourceTable::toolbarCount, id);
}

const ImageResource* FindBitmap(UINT id)
{
    return FindInChain(&ResourceTable::bitmaps, &ResourceTable::bitmapCount, id);
}

const ImageResource* FindIcon(UINT id)
{
    return FindInChain(&ResourceTable::icons, &ResourceTable::iconCount, id);
}

void SetLanguage(Language language) { g_language = language; }
Language GetLanguage() { return g_language; }

} // namespace Resources
