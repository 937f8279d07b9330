#include "tools/artwork/Palette.h"

#include <algorithm>
#include <map>

namespace corvane::artwork {

namespace {

uint32_t key(const Colour8& c) { return uint32_t(c[0]) << 16 | uint32_t(c[1]) << 8 | c[2]; }
Colour8 fromKey(uint32_t k) { return {uint8_t(k >> 16), uint8_t(k >> 8), uint8_t(k)}; }

struct Entry {
    Colour8 colour;
    uint64_t count;
};

struct Box {
    std::vector<Entry> entries;
    uint64_t pixels = 0;
    int32_t channel = 0;  // the widest one
    int32_t range = 0;

    void measure() {
        pixels = 0;
        range = -1;
        for (const Entry& e : entries) pixels += e.count;
        for (int32_t c = 0; c < 3; ++c) {
            uint8_t lo = 255, hi = 0;
            for (const Entry& e : entries) {
                lo = std::min(lo, e.colour[c]);
                hi = std::max(hi, e.colour[c]);
            }
            if (hi - lo > range) {
                range = hi - lo;
                channel = c;
            }
        }
    }
    // Splitting the box that holds the most error first keeps ramps smooth.
    double priority() const { return entries.size() < 2 ? -1.0 : double(range) * double(range) * double(pixels); }

    Colour8 mean() const {
        uint64_t sum[3] = {0, 0, 0};
        for (const Entry& e : entries) {
            for (int32_t c = 0; c < 3; ++c) sum[c] += e.colour[c] * e.count;
        }
        Colour8 out;
        for (int32_t c = 0; c < 3; ++c) out[c] = uint8_t((sum[c] + pixels / 2) / pixels);
        return out;
    }
};

std::vector<Colour8> medianCut(std::vector<Entry> entries, int32_t colours) {
    std::vector<Box> boxes(1);
    boxes[0].entries = std::move(entries);
    boxes[0].measure();
    while (static_cast<int32_t>(boxes.size()) < colours) {
        size_t best = 0;
        for (size_t i = 1; i < boxes.size(); ++i) {
            if (boxes[i].priority() > boxes[best].priority()) best = i;
        }
        if (boxes[best].priority() < 0) break;
        Box& box = boxes[best];
        const int32_t c = box.channel;
        std::stable_sort(box.entries.begin(), box.entries.end(), [c](const Entry& a, const Entry& b) {
            return a.colour[c] != b.colour[c] ? a.colour[c] < b.colour[c] : key(a.colour) < key(b.colour);
        });
        uint64_t half = 0;
        size_t split = 1;
        for (size_t i = 0; i + 1 < box.entries.size(); ++i) {
            half += box.entries[i].count;
            split = i + 1;
            if (half * 2 >= box.pixels) break;
        }
        Box upper;
        upper.entries.assign(box.entries.begin() + split, box.entries.end());
        box.entries.resize(split);
        box.measure();
        upper.measure();
        boxes.push_back(std::move(upper));
    }
    std::vector<Colour8> palette;
    for (const Box& box : boxes) palette.push_back(box.mean());
    return palette;
}

int32_t distance(const Colour8& a, const Colour8& b) {
    const int32_t dr = a[0] - b[0], dg = a[1] - b[1], db = a[2] - b[2];
    return 3 * dr * dr + 4 * dg * dg + 2 * db * db;
}

}  // namespace

Colour8 colour8(const Image& image, int32_t x, int32_t y) {
    return {image.red8(x, y), image.green8(x, y), image.blue8(x, y)};
}

Colour8 colour8(Rgb colour) {
    Image one(1, 1, colour);
    return colour8(one, 0, 0);
}

IndexedImage quantise(const Image& image, int32_t maxColours, const std::vector<Colour8>& pinned) {
    std::map<uint32_t, uint64_t> histogram;
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) ++histogram[key(colour8(image, x, y))];
    }
    IndexedImage out;
    out.width = image.width();
    out.height = image.height();
    if (static_cast<int32_t>(histogram.size()) <= maxColours) {
        for (const auto& [k, count] : histogram) out.palette.push_back(fromKey(k));
    } else {
        std::vector<Entry> rest;
        for (const Colour8& colour : pinned) {
            if (histogram.count(key(colour))) out.palette.push_back(colour);
        }
        for (const auto& [k, count] : histogram) {
            const Colour8 colour = fromKey(k);
            if (std::find(out.palette.begin(), out.palette.end(), colour) == out.palette.end()) {
                rest.push_back({colour, count});
            }
        }
        for (const Colour8& colour : medianCut(std::move(rest), maxColours - int32_t(out.palette.size()))) {
            out.palette.push_back(colour);
        }
    }
    std::map<uint32_t, uint8_t> nearest;
    out.indices.reserve(size_t(out.width) * out.height);
    for (int32_t y = 0; y < image.height(); ++y) {
        for (int32_t x = 0; x < image.width(); ++x) {
            const Colour8 colour = colour8(image, x, y);
            auto found = nearest.find(key(colour));
            if (found == nearest.end()) {
                size_t best = 0;
                for (size_t i = 1; i < out.palette.size(); ++i) {
                    if (distance(colour, out.palette[i]) < distance(colour, out.palette[best])) best = i;
                }
                found = nearest.emplace(key(colour), uint8_t(best)).first;
            }
            out.indices.push_back(found->second);
        }
    }
    return out;
}

Image expand(const IndexedImage& indexed) {
    Image image(indexed.width, indexed.height);
    for (int32_t y = 0; y < indexed.height; ++y) {
        for (int32_t x = 0; x < indexed.width; ++x) {
            const Colour8& c = indexed.palette[indexed.indices[size_t(y) * indexed.width + x]];
            image.at(x, y) = {c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f};
        }
    }
    return image;
}

}  // namespace corvane::artwork
