// 1-based arrays for the grid quantities, so that P(k, j) in the code reads
// like the formulas: k is the circumferential line, j the axial line.
#pragma once

#include <algorithm>
#include <cassert>
#include <cstddef>
#include <vector>

namespace talwen {

// One-dimensional array of doubles indexed 1 .. n.
class Array1 {
public:
    Array1() = default;
    explicit Array1(int n) : data_(static_cast<std::size_t>(std::max(n, 0)), 0.0) {}

    double& operator()(int i) {
        assert(i >= 1 && static_cast<std::size_t>(i) <= data_.size());
        return data_[static_cast<std::size_t>(i - 1)];
    }
    double operator()(int i) const {
        assert(i >= 1 && static_cast<std::size_t>(i) <= data_.size());
        return data_[static_cast<std::size_t>(i - 1)];
    }
    int size() const { return static_cast<int>(data_.size()); }
    void fill(double v) { std::fill(data_.begin(), data_.end(), v); }
    const std::vector<double>& values() const { return data_; }

private:
    std::vector<double> data_;
};

// Two-dimensional array of doubles indexed (1 .. rows, 1 .. cols), stored
// column after column (first index fastest).
class Array2 {
public:
    Array2() = default;
    Array2(int rows, int cols)
        : rows_(std::max(rows, 0)), cols_(std::max(cols, 0)),
          data_(static_cast<std::size_t>(rows_) * static_cast<std::size_t>(cols_), 0.0) {}

    double& operator()(int i, int j) {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return data_[index(i, j)];
    }
    double operator()(int i, int j) const {
        assert(i >= 1 && i <= rows_ && j >= 1 && j <= cols_);
        return data_[index(i, j)];
    }
    int rows() const { return rows_; }
    int cols() const { return cols_; }
    void fill(double v) { std::fill(data_.begin(), data_.end(), v); }
    const std::vector<double>& values() const { return data_; }

private:
    std::size_t index(int i, int j) const {
        return static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(rows_) +
               static_cast<std::size_t>(i - 1);
    }
    int rows_ = 0;
    int cols_ = 0;
    std::vector<double> data_;
};

}  // namespace talwen
