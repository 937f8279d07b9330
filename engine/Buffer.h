// A float buffer owned by a stage. Allocation reports failure instead of
// throwing, so that the engine can keep running without the buffer.
#pragma once

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

namespace corvane {

class Buffer {
public:
    bool allocate(int32_t size) {
        data_.reset(new (std::nothrow) float[size]());
        size_ = data_ ? size : 0;
        return data_ != nullptr;
    }
    void clear() { std::fill_n(data_.get(), size_, 0.0f); }
    float* data() { return data_.get(); }
    const float* data() const { return data_.get(); }
    int32_t size() const { return size_; }
    explicit operator bool() const { return data_ != nullptr; }
    float& operator[](int32_t i) { return data_[i]; }

private:
    std::unique_ptr<float[]> data_;
    int32_t size_ = 0;
};

}  // namespace corvane
