#include "text/regex_object.h"

#define PCRE2_CODE_UNIT_WIDTH 16
#include <pcre2.h>

#include <algorithm>
#include <cstring>
#include <list>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/utf16_conversion.h"
#include "text/gbk.h"
#include "text/regex_prefilter.h"
#include "text/regex_replacement.h"

namespace text {

namespace {

// Options that bring PCRE2 closest to the JScript/VBScript flavour of ECMAScript:
// - UTF: the engine works on characters; no UCP, so \d \w \s \b stay ASCII as there.
// - ALT_BSUX: \uhhhh and \xhh as ECMAScript reads them.
// - MATCH_UNSET_BACKREF: a reference to a group that has not matched matches empty.
// - ALLOW_EMPTY_CLASS: "[]" matches nothing and "[^]" any character.
// - NEVER_BACKSLASH_C: \C could split a character.
// - DOLLAR_ENDONLY (single-line mode only): "$" matches only at the very end, not
//   before a final line feed.
// The newline convention is LF alone: "." matches everything but a line feed, a lone
// carriage return included, and in multi-line mode "^" and "$" match only beside LF.
constexpr std::uint32_t base_options =
    PCRE2_UTF | PCRE2_ALT_BSUX | PCRE2_MATCH_UNSET_BACKREF | PCRE2_ALLOW_EMPTY_CLASS | PCRE2_NEVER_BACKSLASH_C;

// The engine's default step limit, raised with the subject's length so a lazy group
// that spans most of a big page is never cut short; it still stops a runaway pattern.
constexpr std::uint32_t min_match_limit = 10'000'000;
constexpr std::uint64_t match_steps_per_unit = 16;

constexpr std::size_t jit_stack_start = 64 * 1024;
constexpr std::size_t jit_stack_max = 8 * 1024 * 1024;

// Whether any code unit is a surrogate, four units at a time.
bool has_surrogates(std::u16string_view text) {
    constexpr std::uint64_t mask = 0xF800F800F800F800;
    constexpr std::uint64_t surrogate = 0xD800D800D800D800;
    constexpr std::uint64_t ones = 0x0001000100010001;
    constexpr std::uint64_t highs = 0x8000800080008000;
    std::size_t i = 0;
    for (; i + 4 <= text.size(); i += 4) {
        std::uint64_t word;
        std::memcpy(&word, text.data() + i, sizeof word);
        const std::uint64_t x = (word & mask) ^ surrogate; // a zero lane is a surrogate
        if ((x - ones) & ~x & highs)
            return true;
    }
    for (; i < text.size(); ++i)
        if ((text[i] & 0xF800) == 0xD800)
            return true;
    return false;
}

// The converters never produce unpaired surrogates, but the engine is told not to check
// the subject, so make certain.
void repair_surrogates(char16_t* text, std::size_t size) {
    if (!has_surrogates(std::u16string_view(text, size)))
        return;
    for (std::size_t i = 0; i < size; ++i) {
        const char16_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < size && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF)
            ++i;
        else if (c >= 0xD800 && c <= 0xDFFF)
            text[i] = u'\uFFFD';
    }
}

// Converts in pieces into a buffer the object keeps, so a big page neither needs a
// second whole-size temporary nor fresh pages on every execute. A piece ends after a
// byte below 0x40, which is a whole character and never a lead or trail byte, so the
// pieces convert exactly as the whole text would.
void convert_subject(std::string_view gbk, std::u16string& out) {
    constexpr std::size_t piece_size = 64 * 1024;
    out.clear();
    std::size_t begin = 0;
    while (begin < gbk.size()) {
        std::size_t end = std::min(begin + piece_size, gbk.size());
        while (end < gbk.size() && static_cast<unsigned char>(gbk[end - 1]) >= 0x40)
            ++end;
        const std::u16string piece = platform::to_utf16(gbk.substr(begin, end - begin), platform::CodePage::gbk);
        const std::size_t old_size = out.size();
        out.append(piece);
        repair_surrogates(out.data() + old_size, piece.size());
        begin = end;
    }
}

// A pattern compiled for the engine. The compiled code is only read while matching, so
// objects on any thread share it.
struct CompiledPattern {
    CompiledPattern() = default;
    CompiledPattern(const CompiledPattern&) = delete;
    CompiledPattern& operator=(const CompiledPattern&) = delete;
    ~CompiledPattern() {
        if (code)
            pcre2_code_free(code);
    }

    pcre2_code* code = nullptr;
    bool jit = false;
    std::optional<LiteralChain> chain;
    std::uint32_t group_count = 0;
};

// The engine's options for a match with the object's flags.
std::uint32_t match_options(const MatchOptions& flags) {
    std::uint32_t options = base_options;
    if (!flags.case_sensitive)
        options |= PCRE2_CASELESS;
    options |= flags.multi_line ? PCRE2_MULTILINE : PCRE2_DOLLAR_ENDONLY;
    return options;
}

// Compiles a UTF-16 pattern with line feed as the only line end; null on failure, with
// the engine's error code and the offset where it stopped.
pcre2_code* compile16(const std::u16string& pattern16, std::uint32_t options, int& error, PCRE2_SIZE& error_offset) {
    pcre2_compile_context* compile_context = pcre2_compile_context_create(nullptr);
    if (!compile_context)
        return nullptr;
    pcre2_set_newline(compile_context, PCRE2_NEWLINE_LF);
    pcre2_code* code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(pattern16.data()), pattern16.size(), options, &error,
                                     &error_offset, compile_context);
    pcre2_compile_context_free(compile_context);
    return code;
}

std::shared_ptr<const CompiledPattern> compile_pattern(std::string_view gbk_pattern, std::uint32_t options) {
    auto compiled = std::make_shared<CompiledPattern>();
    const std::u16string pattern16 = platform::to_utf16(gbk_pattern, platform::CodePage::gbk);
    const bool caseless = (options & PCRE2_CASELESS) != 0;
    compiled->chain = literal_chain(pattern16, caseless);

    int error = 0;
    PCRE2_SIZE error_offset = 0;
    compiled->code =
        compile16(pattern16, options | (compiled->chain ? PCRE2_USE_OFFSET_LIMIT : 0), error, error_offset);
    if (!compiled->code)
        return nullptr;
    pcre2_pattern_info(compiled->code, PCRE2_INFO_CAPTURECOUNT, &compiled->group_count);
    compiled->jit = pcre2_jit_compile(compiled->code, PCRE2_JIT_COMPLETE) == 0;
    return compiled;
}

// The harvester makes a new object for every keyword, all with the same pattern, and
// compiling with JIT costs more than matching a page: the last few compiled patterns
// are kept for the life of the process.
std::shared_ptr<const CompiledPattern> shared_pattern(std::string_view gbk_pattern, std::uint32_t options) {
    struct Entry {
        std::string pattern;
        std::uint32_t options;
        std::shared_ptr<const CompiledPattern> compiled;
    };
    constexpr std::size_t kept_patterns = 8;
    static std::mutex mutex;
    static std::list<Entry> recent; // most recently used first

    {
        const std::lock_guard lock(mutex);
        for (auto it = recent.begin(); it != recent.end(); ++it) {
            if (it->options == options && it->pattern == gbk_pattern) {
                recent.splice(recent.begin(), recent, it);
                return it->compiled;
            }
        }
    }
    // Compiled outside the lock; a pattern compiled twice at once is merely kept twice.
    std::shared_ptr<const CompiledPattern> compiled = compile_pattern(gbk_pattern, options);
    if (!compiled)
        return nullptr;
    const std::lock_guard lock(mutex);
    recent.push_front({std::string(gbk_pattern), options, compiled});
    if (recent.size() > kept_patterns)
        recent.pop_back();
    return compiled;
}

// The JIT stack is mapped memory: an object takes one when it first matches with JIT
// and hands it back when it goes, so the object made for each keyword reuses one
// rather than mapping its own. (Not one per thread: destructors of thread-local objects
// are not reliable everywhere; MinGW runs them after freeing their storage.)
class JitStackPool {
public:
    pcre2_jit_stack* take() {
        {
            const std::lock_guard lock(mutex_);
            if (!idle_.empty()) {
                pcre2_jit_stack* stack = idle_.back();
                idle_.pop_back();
                return stack;
            }
        }
        return pcre2_jit_stack_create(jit_stack_start, jit_stack_max, nullptr);
    }

    void give_back(pcre2_jit_stack* stack) {
        if (!stack)
            return;
        {
            const std::lock_guard lock(mutex_);
            if (idle_.size() < kept_idle) {
                idle_.push_back(stack);
                return;
            }
        }
        pcre2_jit_stack_free(stack);
    }

private:
    static constexpr std::size_t kept_idle = 8;
    std::mutex mutex_;
    std::vector<pcre2_jit_stack*> idle_;
};

// Never destroyed: objects may still hand stacks back while the program ends.
JitStackPool& jit_stacks() {
    static auto* pool = new JitStackPool;
    return *pool;
}

} // namespace

PatternCheck check_pattern(std::string_view gbk_pattern) {
    PatternCheck check;
    const std::u16string pattern16 = platform::to_utf16(up_to_zero(gbk_pattern), platform::CodePage::gbk);
    int error = 0;
    PCRE2_SIZE error_offset = 0;
    // The options of a rule's matches: execute with its default flags.
    pcre2_code* code = compile16(pattern16, match_options(MatchOptions{}), error, error_offset);
    if (!code) {
        PCRE2_UCHAR buffer[256];
        const int length = pcre2_get_error_message(error, buffer, sizeof buffer / sizeof buffer[0]);
        if (length > 0)
            check.message = platform::from_utf16(
                std::u16string_view(reinterpret_cast<const char16_t*>(buffer), static_cast<std::size_t>(length)),
                platform::CodePage::gbk);
        // The engine counts UTF-16 units; a user counts characters.
        const std::size_t units = std::min<std::size_t>(error_offset, pattern16.size());
        int characters = 0;
        for (std::size_t i = 0; i < units; ++i)
            if ((pattern16[i] & 0xFC00) != 0xDC00)
                ++characters;
        check.offset = characters;
        return check;
    }
    check.compiles = true;
    std::uint32_t name_count = 0;
    std::uint32_t entry_size = 0;
    PCRE2_SPTR table = nullptr;
    pcre2_pattern_info(code, PCRE2_INFO_NAMECOUNT, &name_count);
    pcre2_pattern_info(code, PCRE2_INFO_NAMEENTRYSIZE, &entry_size);
    pcre2_pattern_info(code, PCRE2_INFO_NAMETABLE, &table);
    // Each entry: the group number in the first unit, then the zero-ended name.
    for (std::uint32_t i = 0; table && i < name_count; ++i) {
        const PCRE2_SPTR entry = table + static_cast<std::size_t>(i) * entry_size;
        const auto* name = reinterpret_cast<const char16_t*>(entry + 1);
        check.named_groups.emplace_back(platform::from_utf16(std::u16string_view(name), platform::CodePage::gbk),
                                        static_cast<int>(entry[0]));
    }
    pcre2_code_free(code);
    return check;
}

struct RegexObject::Impl {
    ~Impl() {
        release_code();
        if (context)
            pcre2_match_context_free(context);
        jit_stacks().give_back(jit_stack);
    }

    void release_code() {
        if (match_data)
            pcre2_match_data_free(match_data);
        match_data = nullptr;
        compiled.reset();
        code = nullptr;
    }

    bool compile(std::string_view gbk_pattern, std::uint32_t options);
    int match_at(std::size_t start);
    bool collect(bool global_match);

    bool in_range(int match_index) const {
        return has_collection && match_index >= 1 && static_cast<std::size_t>(match_index) <= match_total;
    }
    const std::uint32_t* match_offsets(int match_index) const {
        return offsets.data() + static_cast<std::size_t>(match_index - 1) * stride();
    }
    std::size_t stride() const { return 2 * (std::size_t{group_count} + 1); }

    std::string piece_text(std::uint32_t start, std::uint32_t end) const;
    int position_of(std::string_view found_text, std::uint32_t first_index) const;
    int out_of_range_position() const { return subject_copy.empty() ? -2 : 0; }

    // The engine: pattern and flags of the last execute, compiled.
    bool has_engine = false;
    std::string pattern;
    std::uint32_t options = 0;
    std::shared_ptr<const CompiledPattern> compiled;
    const pcre2_code* code = nullptr; // compiled->code
    pcre2_match_data* match_data = nullptr;
    bool jit = false;
    std::uint32_t group_count = 0;

    // The match collection, as code-unit offsets into `subject16`.
    bool has_collection = false;
    std::size_t match_total = 0;
    std::vector<std::uint32_t> offsets;

    std::string subject_copy;
    std::u16string subject16;

    pcre2_match_context* context = nullptr;
    pcre2_jit_stack* jit_stack = nullptr; // taken from the pool at the first JIT match
};

bool RegexObject::Impl::compile(std::string_view gbk_pattern, std::uint32_t new_options) {
    // The harvester runs one pattern over many pages: keep the compiled form.
    if (code && pattern == gbk_pattern && options == new_options)
        return true;
    release_code();
    pattern.assign(gbk_pattern);
    options = new_options;

    compiled = shared_pattern(gbk_pattern, options);
    if (!compiled)
        return false;
    match_data = pcre2_match_data_create_from_pattern(compiled->code, nullptr);
    if (!match_data) {
        release_code();
        return false;
    }
    code = compiled->code;
    group_count = compiled->group_count;
    jit = compiled->jit;
    return true;
}

int RegexObject::Impl::match_at(std::size_t start) {
    const auto subject = reinterpret_cast<PCRE2_SPTR>(subject16.data());
    if (jit) {
        const int rc = pcre2_match(code, subject, subject16.size(), start, PCRE2_NO_UTF_CHECK, match_data, context);
        if (rc != PCRE2_ERROR_JIT_STACKLIMIT)
            return rc;
        // The interpreter keeps its backtracking on the heap: slower, but never short of stack.
        return pcre2_match(code, subject, subject16.size(), start, PCRE2_NO_UTF_CHECK | PCRE2_NO_JIT, match_data,
                           context);
    }
    return pcre2_match(code, subject, subject16.size(), start, PCRE2_NO_UTF_CHECK, match_data, context);
}

// Every match from left to right (only the first without `global_match`). After an
// empty match the next search starts one character later, as in ECMAScript.
bool RegexObject::Impl::collect(bool global_match) {
    const std::size_t length = subject16.size();
    std::vector<StartWindow> windows;
    const std::optional<LiteralChain>& chain = compiled->chain;
    if (chain)
        windows = start_windows(*chain, subject16);
    else
        windows.push_back({0, length});

    const std::uint64_t limit = std::max<std::uint64_t>(min_match_limit, match_steps_per_unit * length);
    pcre2_set_match_limit(context, static_cast<std::uint32_t>(std::min<std::uint64_t>(limit, UINT32_MAX)));
    pcre2_set_offset_limit(context, PCRE2_UNSET);

    std::size_t start = 0;
    for (const StartWindow& window : windows) {
        if (start > window.last)
            continue;
        start = std::max(start, window.first);
        if (chain)
            pcre2_set_offset_limit(context, window.last);
        while (start <= window.last && start <= length) {
            const int rc = match_at(start);
            if (rc == PCRE2_ERROR_NOMATCH)
                break;
            if (rc < 0)
                return false;
            const PCRE2_SIZE* ovector = pcre2_get_ovector_pointer(match_data);
            for (std::size_t i = 0; i < stride(); ++i)
                offsets.push_back(ovector[i] == PCRE2_UNSET ? unset_offset : static_cast<std::uint32_t>(ovector[i]));
            ++match_total;
            if (!global_match)
                return true;
            std::size_t next = ovector[1];
            if (ovector[1] <= ovector[0]) {
                if (next >= length)
                    return true;
                const char16_t c = subject16[next];
                next += (c >= 0xD800 && c <= 0xDBFF && next + 1 < length) ? 2 : 1;
            }
            start = std::max(next, start + 1);
        }
    }
    return true;
}

std::string RegexObject::Impl::piece_text(std::uint32_t start, std::uint32_t end) const {
    if (start == unset_offset || end == unset_offset || end <= start)
        return {};
    return platform::from_utf16(std::u16string_view(subject16).substr(start, end - start), platform::CodePage::gbk);
}

// The engine gives a character index; callers want a byte offset into the GBK subject.
// It lies at or after the character index (no character is shorter than a byte), so
// the text is searched for from there.
int RegexObject::Impl::position_of(std::string_view found_text, std::uint32_t first_index) const {
    const std::size_t found = find(subject_copy, found_text, first_index);
    return found == npos ? -2 : static_cast<int>(found);
}

RegexObject::RegexObject() : impl_(std::make_unique<Impl>()) {
    impl_->context = pcre2_match_context_create(nullptr);
}

RegexObject::~RegexObject() = default;

bool RegexObject::execute(std::string_view pattern, std::string_view subject, MatchOptions options) {
    Impl& d = *impl_;
    d.has_engine = true;
    d.has_collection = false;
    d.match_total = 0;
    d.offsets.clear();
    d.subject_copy.assign(up_to_zero(subject));
    convert_subject(d.subject_copy, d.subject16);

    if (!d.context || !d.compile(up_to_zero(pattern), match_options(options)))
        return false;
    if (d.jit && !d.jit_stack) {
        d.jit_stack = jit_stacks().take();
        pcre2_jit_stack_assign(d.context, nullptr, d.jit_stack);
    }
    // Offsets are kept in 32 bits.
    if (d.subject16.size() >= unset_offset)
        return false;
    if (!d.collect(options.global_match)) {
        d.match_total = 0;
        d.offsets.clear();
        return false;
    }
    d.has_collection = true;
    return true;
}

int RegexObject::match_count() const {
    return impl_->has_collection ? static_cast<int>(impl_->match_total) : 0;
}

std::string RegexObject::match_text(int match_index, int* position) const {
    const Impl& d = *impl_;
    if (!d.in_range(match_index)) {
        if (position)
            *position = d.out_of_range_position();
        return {};
    }
    const std::uint32_t* match = d.match_offsets(match_index);
    std::string result = d.piece_text(match[0], match[1]);
    if (position)
        *position = d.position_of(result, match[0]);
    return result;
}

std::string RegexObject::submatch_text(int match_index, int group_index, int* position) const {
    const Impl& d = *impl_;
    if (!d.in_range(match_index) || group_index < 1 || static_cast<std::uint32_t>(group_index) > d.group_count) {
        if (position)
            *position = d.out_of_range_position();
        return {};
    }
    const std::uint32_t* match = d.match_offsets(match_index);
    std::string result = d.piece_text(match[2 * group_index], match[2 * group_index + 1]);
    if (position)
        *position = d.position_of(result, match[0]);
    return result;
}

int RegexObject::submatch_count() const {
    const Impl& d = *impl_;
    return d.has_collection && d.match_total > 0 ? static_cast<int>(d.group_count) : 0;
}

std::string RegexObject::pattern_text() const {
    return impl_->has_engine ? impl_->pattern : std::string();
}

std::string RegexObject::replace_matches(std::string_view replacement) const {
    const Impl& d = *impl_;
    if (!d.has_collection)
        return {};
    const std::u16string replacement16 = platform::to_utf16(up_to_zero(replacement), platform::CodePage::gbk);
    const std::u16string_view subject = d.subject16;
    std::u16string out;
    out.reserve(subject.size());
    std::size_t copied = 0;
    for (std::size_t i = 1; i <= d.match_total; ++i) {
        const std::uint32_t* match = d.match_offsets(static_cast<int>(i));
        if (match[0] < copied)
            continue; // cannot happen with matches taken left to right; keeps the slicing safe
        out.append(subject.substr(copied, match[0] - copied));
        append_replacement(out, replacement16, subject, match, d.group_count);
        copied = std::max<std::size_t>(match[0], match[1]);
    }
    out.append(subject.substr(copied));
    return platform::from_utf16(out, platform::CodePage::gbk);
}

} // namespace text
