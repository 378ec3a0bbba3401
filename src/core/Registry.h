#pragma once
// The one registry through which a lower library reaches code of a higher one. The lower
// library defines a small interface; the higher library implements it and registers the
// object when the program starts; the lower library asks for the interface by its type.
//
//   // catalogue (lower): the interface, and its use
//   class BookLookups { public: virtual ~BookLookups() = default; virtual void run(...) = 0; };
//   if (BookLookups* l = registry::get<BookLookups>()) l->run(...);
//   // exchange (higher), at start-up
//   registry::add<BookLookups>(std::make_shared<ExchangeLookups>());
//   // a test, for its own time only
//   registry::Scoped<BookLookups> fake(std::make_shared<FakeLookups>());
//
// Several objects may be registered for one interface (all<I>() gives them in order, get<I>()
// the one registered last). Registration happens on the main thread, at start-up or in a test.
// A test that adds its object beside the program's (an extra entry of the main window) uses
// registry::Added<I>; one that replaces them all, registry::Scoped<I>.

#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

namespace registry {

namespace detail {
std::vector<std::shared_ptr<void>>& objects(std::type_index type);
}  // namespace detail

// Registers `object` as an implementation of I.
template <typename I>
void add(std::shared_ptr<I> object) {
    if (object) detail::objects(typeid(I)).push_back(std::move(object));
}

// Makes `object` the only implementation of I (nullptr: none). Returns the one that answered
// get<I>() before, so that a test can put it back.
template <typename I>
std::shared_ptr<I> set(std::shared_ptr<I> object) {
    auto& v = detail::objects(typeid(I));
    std::shared_ptr<I> previous = v.empty() ? nullptr : std::static_pointer_cast<I>(v.back());
    v.clear();
    if (object) v.push_back(std::move(object));
    return previous;
}

// The implementation of I registered last, or nullptr when there is none.
template <typename I>
I* get() {
    auto& v = detail::objects(typeid(I));
    return v.empty() ? nullptr : static_cast<I*>(v.back().get());
}

// The same, shared: a caller that runs the object while a test may replace it keeps it alive.
template <typename I>
std::shared_ptr<I> shared() {
    auto& v = detail::objects(typeid(I));
    return v.empty() ? nullptr : std::static_pointer_cast<I>(v.back());
}

// Every implementation of I, in the order they were registered.
template <typename I>
std::vector<I*> all() {
    std::vector<I*> out;
    for (const auto& o : detail::objects(typeid(I))) out.push_back(static_cast<I*>(o.get()));
    return out;
}

// Takes `object` out of the implementations of I.
template <typename I>
void remove(const I* object) {
    auto& v = detail::objects(typeid(I));
    std::erase_if(v, [object](const std::shared_ptr<void>& o) { return o.get() == object; });
}

// Registers an implementation of I for its own lifetime (a test's fake): the only one from
// construction on; on destruction every implementation registered before is put back, in its
// order.
template <typename I>
class Scoped {
public:
    explicit Scoped(std::shared_ptr<I> object) : previous_(detail::objects(typeid(I))) {
        set<I>(std::move(object));
    }
    ~Scoped() { detail::objects(typeid(I)) = std::move(previous_); }
    Scoped(const Scoped&) = delete;
    Scoped& operator=(const Scoped&) = delete;

private:
    std::vector<std::shared_ptr<void>> previous_;
};

// Adds an implementation of I beside the others for its own lifetime; taken out again on
// destruction.
template <typename I>
class Added {
public:
    explicit Added(std::shared_ptr<I> object) : object_(std::move(object)) { add<I>(object_); }
    ~Added() { remove<I>(object_.get()); }
    Added(const Added&) = delete;
    Added& operator=(const Added&) = delete;

private:
    std::shared_ptr<I> object_;
};

}  // namespace registry
