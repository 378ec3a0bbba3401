/*
 * Keeps one list of registered objects for each interface type; operator[] creates an empty list
 * the first time a type is asked for.
 */
#include "core/Registry.h"

#include <unordered_map>

namespace registry::detail {

std::vector<std::shared_ptr<void>>& objects(std::type_index type) {
    static std::unordered_map<std::type_index, std::vector<std::shared_ptr<void>>> byType;
    return byType[type];
}

}  // namespace registry::detail
