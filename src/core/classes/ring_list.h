// A list of at most Capacity entries, oldest first, kept in place: appending to a full list
// drops its oldest entry. The history appends and drops an entry per line several times a
// second for days, so it must neither allocate nor grow.
#pragma once

#include <array>
#include <cstddef>
#include <iterator>
#include <stdexcept>

namespace kelvaro {

template <typename T, std::size_t Capacity>
class RingList {
  public:
    class const_iterator {
      public:
        using iterator_category = std::random_access_iterator_tag;
        using value_type = T;
        using difference_type = std::ptrdiff_t;
        using pointer = const T*;
        using reference = const T&;

        const_iterator() = default;
        const_iterator(const RingList* list, std::size_t index) : list_(list), index_(index) {}

        reference operator*() const { return (*list_)[index_]; }
        pointer operator->() const { return &(*list_)[index_]; }
        reference operator[](difference_type n) const { return *(*this + n); }
        const_iterator& operator++() { return *this += 1; }
        const_iterator operator++(int) {
            const_iterator before = *this;
            ++*this;
            return before;
        }
        const_iterator& operator--() { return *this -= 1; }
        const_iterator operator--(int) {
            const_iterator before = *this;
            --*this;
            return before;
        }
        const_iterator& operator+=(difference_type n) {
            index_ = static_cast<std::size_t>(static_cast<difference_type>(index_) + n);
            return *this;
        }
        const_iterator& operator-=(difference_type n) { return *this += -n; }
        friend const_iterator operator+(const_iterator i, difference_type n) { return i += n; }
        friend const_iterator operator+(difference_type n, const_iterator i) { return i += n; }
        friend const_iterator operator-(const_iterator i, difference_type n) { return i -= n; }
        friend difference_type operator-(const const_iterator& a, const const_iterator& b) {
            return static_cast<difference_type>(a.index_) - static_cast<difference_type>(b.index_);
        }
        friend bool operator==(const const_iterator& a, const const_iterator& b) {
            return a.index_ == b.index_;
        }
        friend auto operator<=>(const const_iterator& a, const const_iterator& b) {
            return a.index_ <=> b.index_;
        }

      private:
        const RingList* list_ = nullptr;
        std::size_t index_ = 0;
    };
    using value_type = T;
    using size_type = std::size_t;
    using iterator = const_iterator;

    static constexpr std::size_t capacity() { return Capacity; }
    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }

    // The entry at index (0 is the oldest); the index must be below size().
    const T& operator[](std::size_t index) const { return slots_[slotOf(index)]; }
    const T& at(std::size_t index) const {
        if (index >= size_) {
            throw std::out_of_range("RingList::at");
        }
        return (*this)[index];
    }
    const T& front() const { return (*this)[0]; }
    const T& back() const { return (*this)[size_ - 1]; }

    const_iterator begin() const { return {this, 0}; }
    const_iterator end() const { return {this, size_}; }

    // Appends a copy of entry, dropping the oldest entry first when the list is full.
    void push_back(const T& entry) {
        if (size_ == Capacity) {
            pop_front();
        }
        slots_[slotOf(size_)] = entry;
        ++size_;
    }

    // Drops the oldest entry, if any. Its slot keeps its storage for reuse.
    void pop_front() {
        if (size_ == 0) {
            return;
        }
        first_ = (first_ + 1) % Capacity;
        --size_;
    }

  private:
    std::size_t slotOf(std::size_t index) const { return (first_ + index) % Capacity; }

    std::array<T, Capacity> slots_{};
    std::size_t first_ = 0;
    std::size_t size_ = 0;
};

}  // namespace kelvaro
