// A host's URID map for tests: URIs numbered from 1 in the order asked.
#pragma once

#include <lv2/core/lv2.h>
#include <lv2/urid/urid.h>

#include <string>
#include <vector>

namespace corvane::lv2 {

class UridMap {
public:
    UridMap() : map_{this, &UridMap::mapUri}, unmap_{this, &UridMap::unmapUrid}, feature_{LV2_URID__map, &map_} {}
    UridMap(const UridMap&) = delete;
    UridMap& operator=(const UridMap&) = delete;

    LV2_URID operator()(const char* uri) { return mapUri(this, uri); }
    LV2_URID_Map* map() { return &map_; }
    LV2_URID_Unmap* unmap() { return &unmap_; }
    const LV2_Feature* feature() const { return &feature_; }

private:
    static LV2_URID mapUri(LV2_URID_Map_Handle handle, const char* uri) {
        auto& uris = static_cast<UridMap*>(handle)->uris_;
        for (size_t i = 0; i < uris.size(); ++i)
            if (uris[i] == uri) return static_cast<LV2_URID>(i + 1);
        uris.emplace_back(uri);
        return static_cast<LV2_URID>(uris.size());
    }

    static const char* unmapUrid(LV2_URID_Unmap_Handle handle, LV2_URID urid) {
        const auto& uris = static_cast<UridMap*>(handle)->uris_;
        return urid >= 1 && urid <= uris.size() ? uris[urid - 1].c_str() : nullptr;
    }

    std::vector<std::string> uris_;
    LV2_URID_Map map_;
    LV2_URID_Unmap unmap_;
    LV2_Feature feature_;
};

}  // namespace corvane::lv2
