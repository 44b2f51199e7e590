// Points one shared library's references to a host function at another
// function, by rewriting the library's own relocated slots (its GOT): the
// dynamic linker binds an extension's undefined names to the host process
// first, so a definition of the same name in the adapter would never be
// seen by the library. Only the library's slots change; Scilab and every
// other module keep calling Scilab's own function.
#include "rebind.h"

#if defined(__ELF__) && (defined(__x86_64__) || defined(__aarch64__))

#include <dlfcn.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>

namespace emd_toolbox {
namespace {

#if defined(__x86_64__)
constexpr unsigned kJumpSlot = R_X86_64_JUMP_SLOT;
constexpr unsigned kGlobalData = R_X86_64_GLOB_DAT;
#else
constexpr unsigned kJumpSlot = R_AARCH64_JUMP_SLOT;
constexpr unsigned kGlobalData = R_AARCH64_GLOB_DAT;
#endif

// The object's dynamic tables. glibc stores most of them already relocated
// in the link map; other loaders leave them as offsets.
struct DynamicTables {
    const ElfW(Sym) *symbols = nullptr;
    const char *names = nullptr;
    const ElfW(Rela) *plt = nullptr;
    std::size_t plt_bytes = 0;
    const ElfW(Rela) *data = nullptr;
    std::size_t data_bytes = 0;
    bool plt_is_rela = true;
};

template <typename T>
const T *table_at(const link_map *object, ElfW(Addr) value) {
    if (value < object->l_addr) value += object->l_addr;
    return reinterpret_cast<const T *>(value);
}

DynamicTables read_tables(const link_map *object) {
    DynamicTables tables;
    for (const ElfW(Dyn) *entry = object->l_ld; entry->d_tag != DT_NULL; ++entry) {
        switch (entry->d_tag) {
        case DT_SYMTAB: tables.symbols = table_at<ElfW(Sym)>(object, entry->d_un.d_ptr); break;
        case DT_STRTAB: tables.names = table_at<char>(object, entry->d_un.d_ptr); break;
        case DT_JMPREL: tables.plt = table_at<ElfW(Rela)>(object, entry->d_un.d_ptr); break;
        case DT_PLTRELSZ: tables.plt_bytes = entry->d_un.d_val; break;
        case DT_PLTREL: tables.plt_is_rela = entry->d_un.d_val == DT_RELA; break;
        case DT_RELA: tables.data = table_at<ElfW(Rela)>(object, entry->d_un.d_ptr); break;
        case DT_RELASZ: tables.data_bytes = entry->d_un.d_val; break;
        default: break;
        }
    }
    return tables;
}

// The read-only-after-relocation range of the object (PT_GNU_RELRO), whose
// pages must be made writable for the store and read-only again after it.
struct Range {
    std::uintptr_t begin = 0;
    std::uintptr_t end = 0;
};

struct RelroSearch {
    ElfW(Addr) base;
    Range range;
};

int find_relro(dl_phdr_info *info, std::size_t, void *data) {
    auto *search = static_cast<RelroSearch *>(data);
    if (info->dlpi_addr != search->base) return 0;
    for (ElfW(Half) k = 0; k < info->dlpi_phnum; ++k) {
        const ElfW(Phdr) &header = info->dlpi_phdr[k];
        if (header.p_type == PT_GNU_RELRO) {
            search->range.begin = info->dlpi_addr + header.p_vaddr;
            search->range.end = search->range.begin + header.p_memsz;
        }
    }
    return 1;
}

// Every slot rewritten, with what it held before, so that unloading the
// adapter can give the library back its own bindings (a slot left pointing
// into an unmapped adapter would crash the next call).
struct Rewritten {
    void **slot;
    void *previous;
    bool protected_slot;
};
constexpr int kMostRewritten = 16;
Rewritten rewritten[kMostRewritten];
int rewritten_count = 0;

bool write_slot(void **slot, void *value, bool protected_slot) {
    if (protected_slot) {
        const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
        void *first = reinterpret_cast<void *>(reinterpret_cast<std::uintptr_t>(slot) & ~(page - 1));
        if (mprotect(first, page, PROT_READ | PROT_WRITE) != 0) return false;
        *slot = value;
        mprotect(first, page, PROT_READ);
        return true;
    }
    *slot = value;
    return true;
}

bool store(void **slot, void *function, const Range &relro) {
    if (rewritten_count == kMostRewritten) return false;
    const auto address = reinterpret_cast<std::uintptr_t>(slot);
    const bool protected_slot = address >= relro.begin && address < relro.end;
    void *previous = *slot;
    if (!write_slot(slot, function, protected_slot)) return false;
    rewritten[rewritten_count++] = {slot, previous, protected_slot};
    return true;
}

int rebind_in(const link_map *object, const DynamicTables &tables, const Range &relro,
              const ElfW(Rela) *entries, std::size_t bytes, const char *name, void *function) {
    int count = 0;
    if (entries == nullptr) return 0;
    for (std::size_t k = 0; k < bytes / sizeof(ElfW(Rela)); ++k) {
        const ElfW(Rela) &entry = entries[k];
        const auto type = static_cast<unsigned>(ELF64_R_TYPE(entry.r_info));
        if (type != kJumpSlot && type != kGlobalData) continue;
        const ElfW(Sym) &symbol = tables.symbols[ELF64_R_SYM(entry.r_info)];
        if (std::strcmp(tables.names + symbol.st_name, name) != 0) continue;
        auto **slot = reinterpret_cast<void **>(object->l_addr + entry.r_offset);
        if (store(slot, function, relro)) ++count;
    }
    return count;
}

}  // namespace

int rebind_reference(const void *inside_library, const char *name, void *function) noexcept {
    Dl_info info;
    link_map *object = nullptr;
    if (dladdr1(inside_library, &info, reinterpret_cast<void **>(&object), RTLD_DL_LINKMAP) == 0 ||
        object == nullptr) {
        return 0;
    }
    const DynamicTables tables = read_tables(object);
    if (tables.symbols == nullptr || tables.names == nullptr || !tables.plt_is_rela) return 0;
    RelroSearch search{object->l_addr, {}};
    dl_iterate_phdr(find_relro, &search);
    return rebind_in(object, tables, search.range, tables.plt, tables.plt_bytes, name, function) +
           rebind_in(object, tables, search.range, tables.data, tables.data_bytes, name, function);
}

void restore_references() noexcept {
    while (rewritten_count > 0) {
        const Rewritten &entry = rewritten[--rewritten_count];
        write_slot(entry.slot, entry.previous, entry.protected_slot);
    }
}

}  // namespace emd_toolbox

#else

namespace emd_toolbox {

// Elsewhere the library keeps calling the host's own function.
int rebind_reference(const void *, const char *, void *) noexcept { return 0; }
void restore_references() noexcept {}

}  // namespace emd_toolbox

#endif
