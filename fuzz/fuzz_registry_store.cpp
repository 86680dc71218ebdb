// Fuzzes the registry store's text form: each input is a store file as it might be found on
// disk. Whatever the bytes, it is read without a crash; what was read, written out and read
// again gives the same keys and values in the same order, and writing that out again gives
// the same text.
#include "platform/registry/RegistryStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using platform::registry::RegistryStore;

void Require(bool condition) {
    if (!condition) {
        std::abort();
    }
}

bool SameStore(const RegistryStore& a, const RegistryStore& b) {
    if (a.Keys().size() != b.Keys().size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.Keys().size(); ++i) {
        const auto& ka = a.Keys()[i];
        const auto& kb = b.Keys()[i];
        if (ka.path != kb.path || ka.values.size() != kb.values.size()) {
            return false;
        }
        for (std::size_t j = 0; j < ka.values.size(); ++j) {
            if (ka.values[j].name != kb.values[j].name || ka.values[j].text != kb.values[j].text) {
                return false;
            }
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto first = RegistryStore::Parse(text);
    for (const auto& key : first.Keys()) {
        // Only keys below a root are kept, and each can be found again by its path.
        Require(key.path.find('\\') != std::string::npos);
        Require(first.HasKey(key.path));
        for (const auto& value : key.values) {
            const std::string* found = first.GetValue(key.path, value.name);
            Require(found != nullptr && *found == value.text);
        }
    }

    const std::string written = first.Serialize();
    const auto second = RegistryStore::Parse(written);
    Require(SameStore(first, second));
    Require(second.Serialize() == written);
    return 0;
}
