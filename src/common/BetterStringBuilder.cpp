/*
 * Builds text in one std::string and turns it into shared, immutable strings that equal content
 * can reuse. Appends and edits change only that buffer, with numbers written as digits directly
 * into it; ToString passes the content, or a view of part of it, to Store, which searches the
 * builder's own list and then the list shared by all builders before making a new string. The
 * shared list is read, filled, created and dropped under globalLock. The text and the local list
 * have no lock, so one builder must not be used by several threads at once.
 */
#include "common/BetterStringBuilder.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string>

#include "engine/core/Exceptions.h"

namespace CustomDataStruct {

namespace {

using BufferType = BetterStringBuilderBufferType;

// Zero counts as one digit, so it is written as "0" and not as nothing.
std::size_t DigitCount(std::uint64_t value) {
    std::size_t digits = 1;
    while (value >= 10) {
        value /= 10;
        ++digits;
    }
    return digits;
}

// Writes `value`'s digits into `out`, `width` characters wide with leading zeros.
void WriteDigits(std::string& out, std::uint64_t value, std::size_t width) {
    // The string grows first and is then filled from the last place backwards, because the
    // remainder by 10 yields the lowest digit first. Value 7 with width 3 gives "007"; digits
    // beyond the width would be dropped, so callers pass a width that fits.
    const std::size_t end = out.size() + width;
    out.resize(end);
    for (std::size_t i = end; i-- > end - width;) {
        out[i] = static_cast<char>('0' + value % 10);
        value /= 10;
    }
}

// Linear search by content. The result points into the list and holds only until the list changes,
// so Store copies the Text at once, for the shared list while still holding the lock.
const BetterStringBuilder::Text* Find(const std::vector<BetterStringBuilder::Text>& list,
                                      std::string_view content) {
    for (const auto& text : list) {
        if (*text == content) return &text;
    }
    return nullptr;
}

}  // namespace

BetterStringBuilder::BetterStringBuilder(int stringCapacity, int localBufferCapacity,
                                         BufferType bufferType)
    : mBufferType(bufferType) {
    // A negative capacity is raised to 0 first, since the cast to an unsigned size would turn it
    // into a huge one.
    mStringBuilder.reserve(static_cast<std::size_t>(std::max(stringCapacity, 0)));
    if (UsesLocal()) {
        mLocalBuffer.reserve(
            static_cast<std::size_t>(localBufferCapacity < 1 ? 32 : localBufferCapacity));
    }
    if (UsesGlobal()) {
        std::lock_guard lock(globalLock);
        if (!mGlobalBuffer) {
            mGlobalBuffer = std::make_unique<std::vector<Text>>();
            mGlobalBuffer->reserve(GLOBAL_BUFFER_CAPACITY);
        }
    }
}

bool BetterStringBuilder::UsesLocal() const {
    return mBufferType == BufferType::LocalOnly || mBufferType == BufferType::Both;
}

// None and GlobalOnly have the same value, so a builder made with None uses the shared list as
// well.
bool BetterStringBuilder::UsesGlobal() const {
    return mBufferType == BufferType::GlobalOnly || mBufferType == BufferType::Both;
}

// --- appends ---------------------------------------------------------------------------------

BetterStringBuilder& BetterStringBuilder::Append(bool value) {
    return Append(std::string_view(value ? "True" : "False"));
}

BetterStringBuilder& BetterStringBuilder::Append(char value) {
    mStringBuilder.push_back(value);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Append(char value, int repeatCount) {
    // Checked before the cast, which would turn a negative count into an enormous one. Zero
    // appends nothing.
    if (repeatCount < 0) throw engine::IndexOutOfRangeException("repeatCount is negative");
    mStringBuilder.append(static_cast<std::size_t>(repeatCount), value);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Append(std::string_view value) {
    mStringBuilder.append(value);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Append(const char* value, int startIndex, int count) {
    if (!value) {
        // A null pointer is accepted only together with an empty range. For other pointers the
        // upper end cannot be checked here: the caller guarantees that startIndex + count
        // characters are readable.
        if (startIndex == 0 && count == 0) return *this;
        throw engine::ArgumentException("value is null");
    }
    if (startIndex < 0 || count < 0) throw engine::IndexOutOfRangeException("negative range");
    mStringBuilder.append(value + startIndex, static_cast<std::size_t>(count));
    return *this;
}

BetterStringBuilder& BetterStringBuilder::AppendInteger(std::int64_t value) {
    if (value < 0) {
        mStringBuilder.push_back('-');
        // Negated as unsigned: the most negative value has no positive counterpart.
        const std::uint64_t magnitude = ~static_cast<std::uint64_t>(value) + 1;
        WriteDigits(mStringBuilder, magnitude, DigitCount(magnitude));
        return *this;
    }
    return AppendUnsigned(static_cast<std::uint64_t>(value));
}

BetterStringBuilder& BetterStringBuilder::AppendUnsigned(std::uint64_t value) {
    WriteDigits(mStringBuilder, value, DigitCount(value));
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Append(double value, int precision) {
    precision = std::clamp(precision, 0, 9);
    if (std::isnan(value)) return Append(std::string_view("NaN"));
    if (std::isinf(value)) return Append(std::string_view(value < 0 ? "-Infinity" : "Infinity"));
    std::uint64_t scale = 1;
    for (int i = 0; i < precision; ++i)
        scale *= 10;
    const double magnitude = std::abs(value);
    const double scaled = std::round(magnitude * static_cast<double>(scale));
    if (scaled >= 1.8e19) {
        // Too large for whole-number digits: the shortest exact form, written in place.
        char digits[64];
        const auto result = std::to_chars(digits, digits + sizeof digits, value,
                                          std::chars_format::fixed, precision);
        return Append(std::string_view(digits, static_cast<std::size_t>(result.ptr - digits)));
    }
    // The cast is defined because the branch above takes everything from 1.8e19 up, which is just
    // below 2^64.
    const auto units = static_cast<std::uint64_t>(scaled);
    // The sign depends on the rounded units, so -0.001 with precision 2 gives "0.00" and not
    // "-0.00".
    if (value < 0 && units != 0) mStringBuilder.push_back('-');
    AppendUnsigned(units / scale);
    if (precision > 0) {
        mStringBuilder.push_back('.');
        // The width keeps the leading zeros of the fraction: 1.05 with precision 2 leaves a
        // remainder of 5, written as "05".
        WriteDigits(mStringBuilder, units % scale, static_cast<std::size_t>(precision));
    }
    return *this;
}

// Returns the argument number when a placeholder starts at `i`, otherwise -1, and AppendFormat
// then copies the character as it is. Only one digit is recognised, and it must be below the
// argument count: with two arguments "{1}" is replaced while "{2}" stays in the text.
int BetterStringBuilder::PatternAt(std::string_view format, std::size_t i,
                                   std::size_t argumentCount) {
    if (i + 2 >= format.size() || format[i] != '{' || format[i + 2] != '}') return -1;
    const int index = format[i + 1] - '0';
    return index >= 0 && static_cast<std::size_t>(index) < argumentCount ? index : -1;
}

// --- edits -----------------------------------------------------------------------------------

void BetterStringBuilder::CheckRange(int startIndex, int count) const {
    // The count is compared with what is left after startIndex, because startIndex + count could
    // overflow an int. A start equal to Length() passes with count 0, which lets Insert add at the
    // very end.
    if (startIndex < 0 || count < 0 || startIndex > Length() || count > Length() - startIndex) {
        throw engine::IndexOutOfRangeException("range " + std::to_string(startIndex) + "+" +
                                               std::to_string(count) + " outside " +
                                               std::to_string(Length()) + " characters");
    }
}

BetterStringBuilder& BetterStringBuilder::Insert(int index, std::string_view value) {
    CheckRange(index, 0);
    mStringBuilder.insert(static_cast<std::size_t>(index), value);
    return *this;
}

// Appends the number at the end and then rotates the tail: inserting 2.5 with precision 1 at index
// 1 of "ab" goes through "ab2.5" to "a2.5b". The iterators are taken after Append, which may
// reallocate the buffer.
BetterStringBuilder& BetterStringBuilder::Insert(int index, double value, int precision) {
    CheckRange(index, 0);
    const std::size_t before = mStringBuilder.size();
    Append(value, precision);
    // Rotate the appended digits into place: no intermediate string.
    std::rotate(mStringBuilder.begin() + index,
                mStringBuilder.begin() + static_cast<std::ptrdiff_t>(before), mStringBuilder.end());
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Remove(int startIndex, int length) {
    CheckRange(startIndex, length);
    mStringBuilder.erase(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length));
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Replace(char oldChar, char newChar) {
    return Replace(oldChar, newChar, 0, Length());
}

BetterStringBuilder& BetterStringBuilder::Replace(char oldChar, char newChar, int startIndex,
                                                  int count) {
    // This must come first, as the iterator arithmetic below is valid only inside the content.
    CheckRange(startIndex, count);
    std::replace(mStringBuilder.begin() + startIndex, mStringBuilder.begin() + startIndex + count,
                 oldChar, newChar);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::Replace(std::string_view oldValue,
                                                  std::string_view newValue) {
    return Replace(oldValue, newValue, 0, Length());
}

BetterStringBuilder& BetterStringBuilder::Replace(std::string_view oldValue,
                                                  std::string_view newValue, int startIndex,
                                                  int count) {
    CheckRange(startIndex, count);
    // An empty pattern would match at every position without ever using up any text.
    if (oldValue.empty()) throw engine::ArgumentException("the text to replace is empty");
    std::size_t at = static_cast<std::size_t>(startIndex);
    std::size_t end = at + static_cast<std::size_t>(count);
    // A match must lie wholly inside the range, whose end moves with each replacement. Replacing
    // "ab" by "x" in "abab" starts with at 0 and end 4, goes to 1 and 3, and stops at 2 and 2 with
    // "xx".
    while (at + oldValue.size() <= end) {
        if (std::string_view(mStringBuilder).substr(at, oldValue.size()) != oldValue) {
            ++at;
            continue;
        }
        mStringBuilder.replace(at, oldValue.size(), newValue);
        // Continues behind the inserted text, so a new value that contains the old one is not
        // replaced again and the loop ends.
        at += newValue.size();
        end = end - oldValue.size() + newValue.size();
    }
    return *this;
}

// Empties the text only. Strings handed out or stored earlier are separate copies and stay as they
// are.
BetterStringBuilder& BetterStringBuilder::Clear() {
    mStringBuilder.clear();
    return *this;
}

// All checks precede the copy, so nothing is written on failure. No terminating '\0' is added, and
// the caller must provide room for `count` characters from destinationIndex.
void BetterStringBuilder::CopyTo(int sourceIndex, char* destination, int destinationIndex,
                                 int count) const {
    if (!destination) throw engine::ArgumentException("destination is null");
    if (destinationIndex < 0) throw engine::IndexOutOfRangeException("destinationIndex < 0");
    CheckRange(sourceIndex, count);
    std::copy_n(mStringBuilder.data() + sourceIndex, count, destination + destinationIndex);
}

int BetterStringBuilder::EnsureCapacity(int capacity) {
    if (capacity < 0) throw engine::IndexOutOfRangeException("capacity is negative");
    // Reserving less than the present capacity does not shrink the buffer, and the capacity
    // returned may be larger than the one asked for.
    mStringBuilder.reserve(static_cast<std::size_t>(capacity));
    return Capacity();
}

void BetterStringBuilder::SetLength(int length) {
    if (length < 0) throw engine::IndexOutOfRangeException("length is negative");
    mStringBuilder.resize(static_cast<std::size_t>(length), '\0');
}

int BetterStringBuilder::MaxCapacity() const {
    return std::numeric_limits<int>::max();
}

char BetterStringBuilder::operator[](int index) const {
    if (index < 0 || index >= Length())
        throw engine::IndexOutOfRangeException("index " + std::to_string(index));
    return mStringBuilder[static_cast<std::size_t>(index)];
}

// The reference points into the buffer, so it must not be kept across a call that may change the
// length or reallocate.
char& BetterStringBuilder::operator[](int index) {
    if (index < 0 || index >= Length())
        throw engine::IndexOutOfRangeException("index " + std::to_string(index));
    return mStringBuilder[static_cast<std::size_t>(index)];
}

// Unlike the edits, a range outside the content gives false instead of an exception.
bool BetterStringBuilder::PartEquals(int startIndex, int length, std::string_view text) const {
    if (startIndex < 0 || length < 0 || startIndex > Length() || length > Length() - startIndex) {
        return false;
    }
    return std::string_view(mStringBuilder)
               .substr(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length)) ==
           text;
}

// Reverses in place: on "abcde", 1 to 3 gives "adcbe". An endIndex of startIndex - 1 is an empty
// range and changes nothing.
BetterStringBuilder& BetterStringBuilder::Wrap(int startIndex, int endIndex) {
    CheckRange(startIndex, endIndex - startIndex + 1);
    std::reverse(mStringBuilder.begin() + startIndex, mStringBuilder.begin() + endIndex + 1);
    return *this;
}

BetterStringBuilder& BetterStringBuilder::LoopShift(int startIndex, int endIndex, int shift) {
    const int count = endIndex - startIndex + 1;
    CheckRange(startIndex, count);
    // Also keeps a count of 0 away from the modulo below, which would divide by zero.
    if (count <= 1) return *this;
    // The remainder of a negative shift is negative in C++, so count is added before the second
    // modulo. For five characters, shift -1 becomes 4: "abcde" then rotates from index 1 to
    // "bcdea", while shift 2 gives "deabc".
    const int right = ((shift % count) + count) % count;
    // A rotation by k towards the end is a rotation by count - k towards the start.
    std::rotate(mStringBuilder.begin() + startIndex,
                mStringBuilder.begin() + startIndex + (count - right) % count,
                mStringBuilder.begin() + endIndex + 1);
    return *this;
}

// Works byte by byte. The cast to unsigned char is required because std::tolower is undefined for
// negative values other than EOF, which a plain char can hold.
BetterStringBuilder& BetterStringBuilder::ToLower() {
    for (char& c : mStringBuilder)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return *this;
}

BetterStringBuilder& BetterStringBuilder::ToUpper() {
    for (char& c : mStringBuilder)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return *this;
}

// --- string reuse ----------------------------------------------------------------------------

BetterStringBuilder::Text BetterStringBuilder::ToString() {
    return Store(mStringBuilder);
}

BetterStringBuilder::Text BetterStringBuilder::ToString(int startIndex, int length) {
    CheckRange(startIndex, length);
    return Store(
        std::string_view(mStringBuilder)
            .substr(static_cast<std::size_t>(startIndex), static_cast<std::size_t>(length)));
}

// Finds or makes the string for `content`. Empty content returns one static string and touches
// neither list. The local list is searched first because that needs no lock.
BetterStringBuilder::Text BetterStringBuilder::Store(std::string_view content) {
    static const Text empty = std::make_shared<const std::string>();
    if (content.empty()) return empty;
    if (UsesLocal()) {
        if (const Text* hit = Find(mLocalBuffer, content)) return *hit;
    }
    // New strings go to the local list while it has room. With Both, the shared list therefore
    // receives a string only once the local one is full.
    const bool localRoom = UsesLocal() && mLocalBuffer.size() < POOL_SIZE_LIMIT;
    if (!UsesGlobal()) {
        Text made = std::make_shared<const std::string>(content);
        if (localRoom) mLocalBuffer.push_back(made);
        return made;
    }
    // The shared list is searched and filled in one go: two builders making the same text at
    // once store it once.
    std::lock_guard lock(globalLock);
    if (mGlobalBuffer) {
        if (const Text* hit = Find(*mGlobalBuffer, content)) return *hit;
    }
    Text made = std::make_shared<const std::string>(content);
    if (localRoom) {
        mLocalBuffer.push_back(made);
        return made;
    }
    // The constructor created the list, but Cleanup may have dropped it since.
    if (!mGlobalBuffer) {
        mGlobalBuffer = std::make_unique<std::vector<Text>>();
        mGlobalBuffer->reserve(GLOBAL_BUFFER_CAPACITY);
    }
    // When the list is full the string is still returned, only not kept, so the next request for
    // the same text makes another one.
    if (mGlobalBuffer->size() < POOL_SIZE_LIMIT) mGlobalBuffer->push_back(made);
    return made;
}

// Strings already handed out stay alive through their shared pointers; only later reuse from this
// list is lost.
void BetterStringBuilder::ClearBuffer() {
    mLocalBuffer.clear();
}

void BetterStringBuilder::Cleanup() {
    std::lock_guard lock(globalLock);
    // Resets the pointer instead of clearing the vector, which also frees its reserved memory.
    // Builders that still exist keep working, since Store creates the list again when it needs it.
    mGlobalBuffer.reset();
}

int BetterStringBuilder::GlobalBufferSize() {
    // The lock is needed even for reading, as another thread may be adding to the list or dropping
    // it.
    std::lock_guard lock(globalLock);
    return mGlobalBuffer ? static_cast<int>(mGlobalBuffer->size()) : -1;
}

}  // namespace CustomDataStruct
