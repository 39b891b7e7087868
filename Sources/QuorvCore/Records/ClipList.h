// A list of clip records that reads like a vector of const clips but whose copies share the
// records: copying a library's clips costs a pointer per clip, not the clips' strings, so a
// run can hand each report's snapshot to another thread while its own copy moves on. A record
// is never changed once in a list; `replace` puts a new one in its place.
#pragma once

#include "QuorvCore/Records/Clip.h"

#include <compare>
#include <cstddef>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <vector>

namespace quorv {

class ClipList {
public:
    using Record = std::shared_ptr<const Clip>;
    using Records = std::vector<Record>;

    // Random access over the records, yielding the clips.
    class const_iterator {
    public:
        using iterator_concept = std::random_access_iterator_tag;
        using iterator_category = std::random_access_iterator_tag;
        using value_type = Clip;
        using difference_type = std::ptrdiff_t;
        using pointer = const Clip*;
        using reference = const Clip&;

        const_iterator() = default;
        explicit const_iterator(Records::const_iterator record) : record_(record) {}

        reference operator*() const { return **record_; }
        pointer operator->() const { return record_->get(); }
        reference operator[](difference_type offset) const { return *record_[offset]; }

        const_iterator& operator++()
        {
            ++record_;
            return *this;
        }
        const_iterator operator++(int) { return const_iterator(record_++); }
        const_iterator& operator--()
        {
            --record_;
            return *this;
        }
        const_iterator operator--(int) { return const_iterator(record_--); }
        const_iterator& operator+=(difference_type offset)
        {
            record_ += offset;
            return *this;
        }
        const_iterator& operator-=(difference_type offset)
        {
            record_ -= offset;
            return *this;
        }
        friend const_iterator operator+(const_iterator it, difference_type offset) { return it += offset; }
        friend const_iterator operator+(difference_type offset, const_iterator it) { return it += offset; }
        friend const_iterator operator-(const_iterator it, difference_type offset) { return it -= offset; }
        friend difference_type operator-(const const_iterator& left, const const_iterator& right)
        {
            return left.record_ - right.record_;
        }
        friend bool operator==(const const_iterator&, const const_iterator&) = default;
        friend std::strong_ordering operator<=>(const const_iterator&, const const_iterator&) = default;

    private:
        Records::const_iterator record_;
    };
    using iterator = const_iterator;
    using value_type = Clip;
    using size_type = std::size_t;
    using difference_type = std::ptrdiff_t;
    using reference = const Clip&;
    using const_reference = const Clip&;

    ClipList() = default;
    ClipList(std::initializer_list<Clip> clips);
    explicit ClipList(std::vector<Clip> clips);
    // Every record must be set.
    explicit ClipList(Records records) : records_(std::move(records)) {}

    std::size_t size() const { return records_.size(); }
    bool empty() const { return records_.empty(); }
    const Clip& operator[](std::size_t index) const { return *records_[index]; }
    const Clip& at(std::size_t index) const { return *records_.at(index); }
    const Clip& front() const { return *records_.front(); }
    const Clip& back() const { return *records_.back(); }
    const_iterator begin() const { return const_iterator(records_.begin()); }
    const_iterator end() const { return const_iterator(records_.end()); }

    void push_back(Clip clip);
    void reserve(std::size_t count) { records_.reserve(count); }
    void clear() { records_.clear(); }
    // Puts a new record at `index`; copies that share the old one keep it.
    void replace(std::size_t index, Clip clip);

    // The shared records themselves, for code that moves them between lists.
    Records& records() { return records_; }
    const Records& records() const { return records_; }

    // Whether both hold equal clips in the same order (shared records are equal at once).
    friend bool operator==(const ClipList& left, const ClipList& right);

private:
    Records records_;
};

} // namespace quorv
