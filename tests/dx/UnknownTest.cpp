// Reference counting and identity of the shared COM object base, standing
// alone and aggregated inside another object.
#include <gtest/gtest.h>

#include "dx/kit/Unknown.h"

namespace {

using corvane::dx::ComObject;
using corvane::dx::kIidUnknown;
using corvane::dx::Unknown;

struct IFirst : IUnknown {
    virtual int STDMETHODCALLTYPE first() = 0;
};
struct ISecond : IUnknown {
    virtual int STDMETHODCALLTYPE second() = 0;
};
constexpr IID kIidFirst{0x11111111, 0x1111, 0x1111, {1, 1, 1, 1, 1, 1, 1, 1}};
constexpr IID kIidSecond{0x22222222, 0x2222, 0x2222, {2, 2, 2, 2, 2, 2, 2, 2}};
constexpr IID kIidOther{0x33333333, 0x3333, 0x3333, {3, 3, 3, 3, 3, 3, 3, 3}};

class Inner : public ComObject<IFirst> {
public:
    explicit Inner(IUnknown* outer) : ComObject(outer) {}
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (object != nullptr && iid == kIidFirst) return answer(static_cast<IFirst*>(this), object);
        return Unknown::NonDelegatingQueryInterface(iid, object);
    }
    int STDMETHODCALLTYPE first() override { return 1; }
};

// Answers ISecond itself and IFirst through an aggregated Inner.
class Outer : public ComObject<ISecond> {
public:
    Outer() : ComObject(nullptr), inner_(new Inner(controllingUnknown())) { inner_->NonDelegatingAddRef(); }
    ~Outer() override {
        // A reference taken and dropped while being destroyed, as a part
        // being let go may do.
        ISecond* self = this;
        self->AddRef();
        self->Release();
        inner_->NonDelegatingRelease();
    }
    HRESULT STDMETHODCALLTYPE NonDelegatingQueryInterface(REFIID iid, void** object) override {
        if (object != nullptr && iid == kIidSecond) return answer(static_cast<ISecond*>(this), object);
        if (object != nullptr && iid == kIidFirst) return inner_->NonDelegatingQueryInterface(iid, object);
        return Unknown::NonDelegatingQueryInterface(iid, object);
    }
    int STDMETHODCALLTYPE second() override { return 2; }

private:
    Inner* inner_;
};

template <class T>
T* query(IUnknown* from, REFIID iid) {
    void* object = nullptr;
    return from->QueryInterface(iid, &object) == S_OK ? static_cast<T*>(object) : nullptr;
}

TEST(ComObject, StandingAloneItIsItsOwnIdentityAndDeletesItselfAtZero) {
    const LONG before = Unknown::liveObjects();
    auto* object = new Inner(nullptr);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(object->NonDelegatingQueryInterface(kIidUnknown, reinterpret_cast<void**>(&unknown)), S_OK);
    EXPECT_EQ(unknown, object->innerUnknown());

    IFirst* first = query<IFirst>(unknown, kIidFirst);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->first(), 1);
    EXPECT_EQ(query<IUnknown>(first, kIidUnknown), unknown);  // the same identity from every interface
    EXPECT_EQ(first->AddRef(), 4u);
    EXPECT_EQ(Unknown::liveObjects(), before + 1);

    for (ULONG left = 3; left > 0; --left) EXPECT_EQ(first->Release(), left);
    EXPECT_EQ(unknown->Release(), 0u);
    EXPECT_EQ(Unknown::liveObjects(), before);
}

TEST(ComObject, UnknownInterfacesAndNullResultsAreRefused) {
    auto* object = new Inner(nullptr);
    object->NonDelegatingAddRef();
    void* result = &result;
    EXPECT_EQ(object->NonDelegatingQueryInterface(kIidOther, &result), E_NOINTERFACE);
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(object->NonDelegatingQueryInterface(kIidUnknown, nullptr), E_POINTER);
    EXPECT_EQ(object->NonDelegatingRelease(), 0u);
}

TEST(ComObject, AggregatedItSharesTheOutersIdentityAndCount) {
    const LONG before = Unknown::liveObjects();
    auto* outer = new Outer;
    ISecond* second = nullptr;
    ASSERT_EQ(outer->NonDelegatingQueryInterface(kIidSecond, reinterpret_cast<void**>(&second)), S_OK);
    EXPECT_EQ(Unknown::liveObjects(), before + 2);

    IFirst* first = query<IFirst>(second, kIidFirst);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->first(), 1);
    EXPECT_EQ(query<ISecond>(first, kIidSecond), second);  // the inner reaches the outer's interfaces
    EXPECT_EQ(query<IUnknown>(first, kIidUnknown), outer->innerUnknown());
    // second, first and the two queries above: every reference counts on the outer.
    EXPECT_EQ(second->AddRef(), 5u);

    for (int i = 0; i < 4; ++i) first->Release();
    EXPECT_EQ(Unknown::liveObjects(), before + 2);
    EXPECT_EQ(second->Release(), 0u);  // the last reference takes the inner object with it, once
    EXPECT_EQ(Unknown::liveObjects(), before);
}

}  // namespace
