#include "scripting/PatternMatcher.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace {

constexpr char kEscape = '%';
// How deep matching may nest (each item of the pattern that cannot loop in place is a level).
constexpr int kMaxDepth = 200;
// Steps between two calls of Look: a few tenths of a millisecond of matching.
constexpr uint64_t kStepsPerLook = 1u << 14;
// Comparing this many bytes counts as one step.
constexpr size_t kBytesPerStep = 256;
// How much of the subject a plain search takes before it calls Look, unless the text searched
// for is longer: each part is searched with the text's length less one more, so that the parts
// together take at most twice the subject's time.
constexpr size_t kPlainChunk = size_t(1) << 20;

[[noreturn]] void Fail(std::string What)
{
    throw TPatternMatcher::TError{std::move(What)};
}

// A character class letter (%a, %d ...) against a character, with the C library's notion of the
// classes, as Lua has; an upper-case letter is the complement; any other character is itself.
bool MatchClass(unsigned char C, unsigned char Class)
{
    bool result;
    switch (std::tolower(Class)) {
    case 'a': result = std::isalpha(C); break;
    case 'c': result = std::iscntrl(C); break;
    case 'd': result = std::isdigit(C); break;
    case 'g': result = std::isgraph(C); break;
    case 'l': result = std::islower(C); break;
    case 'p': result = std::ispunct(C); break;
    case 's': result = std::isspace(C); break;
    case 'u': result = std::isupper(C); break;
    case 'w': result = std::isalnum(C); break;
    case 'x': result = std::isxdigit(C); break;
    case 'z': result = C == 0; break;
    default: return Class == C;
    }
    return std::isupper(Class) ? !result : result;
}

} // namespace

TPatternMatcher::TPatternMatcher(std::string_view Subject, std::string_view Pattern, std::function<void()> Look)
    : fSubject(Subject), fPattern(Pattern), fLook(std::move(Look)), fNextLook(kStepsPerLook)
{
}

void TPatternMatcher::Step(size_t Units)
{
    fSteps += Units;
    if (fSteps >= fNextLook) {
        fNextLook = fSteps + kStepsPerLook;
        if (fLook)
            fLook();
    }
}

// Lua's strings end with a zero byte, which its matcher reads past the end of the subject and of
// the pattern; these give the same.
unsigned char TPatternMatcher::SubjectAt(size_t At) const
{
    return At < fSubject.size() ? static_cast<unsigned char>(fSubject[At]) : 0;
}

unsigned char TPatternMatcher::PatternAt(size_t At) const
{
    return At < fPattern.size() ? static_cast<unsigned char>(fPattern[At]) : 0;
}

std::optional<size_t> TPatternMatcher::MatchAt(size_t From)
{
    fLevel = 0;
    fDepth = 0;
    return Match(From, 0);
}

// Where the single-character class that begins at P ends.
size_t TPatternMatcher::ClassEnd(size_t P)
{
    const unsigned char c = PatternAt(P++);
    if (c == kEscape) {
        if (P >= fPattern.size())
            Fail("malformed pattern (ends with '%')");
        return P + 1;
    }
    if (c == '[') {
        if (PatternAt(P) == '^')
            ++P;
        do {
            Step();
            if (P >= fPattern.size())
                Fail("malformed pattern (missing ']')");
            if (PatternAt(P++) == kEscape && P < fPattern.size())
                ++P;
        } while (PatternAt(P) != ']');
        return P + 1;
    }
    return P;
}

// C against the set that opens with "[" at P and closes with the "]" at ClassLast.
bool TPatternMatcher::MatchBracketClass(unsigned char C, size_t P, size_t ClassLast)
{
    bool found = true;
    if (PatternAt(P + 1) == '^') {
        found = false;
        ++P;
    }
    while (++P < ClassLast) {
        Step();
        if (PatternAt(P) == kEscape) {
            ++P;
            if (MatchClass(C, PatternAt(P)))
                return found;
        } else if (PatternAt(P + 1) == '-' && P + 2 < ClassLast) {
            P += 2;
            if (PatternAt(P - 2) <= C && C <= PatternAt(P))
                return found;
        } else if (PatternAt(P) == C) {
            return found;
        }
    }
    return !found;
}

bool TPatternMatcher::SingleMatch(size_t S, size_t P, size_t ClassEnd)
{
    if (S >= fSubject.size())
        return false;
    const unsigned char c = SubjectAt(S);
    switch (PatternAt(P)) {
    case '.': return true;
    case kEscape: return MatchClass(c, PatternAt(P + 1));
    case '[': return MatchBracketClass(c, P, ClassEnd - 1);
    default: return PatternAt(P) == c;
    }
}

std::optional<size_t> TPatternMatcher::Match(size_t S, size_t P)
{
    if (fDepth++ == kMaxDepth)
        Fail("pattern too complex");
    std::optional<size_t> result;
    // Items that cannot fail later are matched in this loop rather than by a call deeper.
    for (;;) {
        Step();
        if (P >= fPattern.size()) {
            result = S;
            break;
        }
        const unsigned char item = PatternAt(P);
        if (item == '(') {
            result = PatternAt(P + 1) == ')' ? StartCapture(S, P + 2, kPosition) : StartCapture(S, P + 1, kUnfinished);
            break;
        }
        if (item == ')') {
            result = EndCapture(S, P + 1);
            break;
        }
        if (item == '$' && P + 1 == fPattern.size()) {
            if (S == fSubject.size())
                result = S;
            break;
        }
        if (item == kEscape && PatternAt(P + 1) == 'b') {
            const std::optional<size_t> end = MatchBalance(S, P + 2);
            if (!end)
                break;
            S = *end;
            P += 4;
            continue;
        }
        if (item == kEscape && PatternAt(P + 1) == 'f') {
            P += 2;
            if (PatternAt(P) != '[')
                Fail("missing '[' after '%f' in pattern");
            const size_t classEnd = ClassEnd(P);
            const unsigned char previous = S == 0 ? 0 : SubjectAt(S - 1);
            if (MatchBracketClass(previous, P, classEnd - 1) || !MatchBracketClass(SubjectAt(S), P, classEnd - 1))
                break;
            P = classEnd;
            continue;
        }
        if (item == kEscape && std::isdigit(PatternAt(P + 1))) {
            const std::optional<size_t> end = MatchCapture(S, PatternAt(P + 1));
            if (!end)
                break;
            S = *end;
            P += 2;
            continue;
        }
        // A single-character class with an optional repetition after it.
        const size_t classEnd = ClassEnd(P);
        const unsigned char suffix = PatternAt(classEnd);
        if (!SingleMatch(S, P, classEnd)) {
            if (suffix != '*' && suffix != '?' && suffix != '-')
                break;
            P = classEnd + 1;
            continue;
        }
        if (suffix == '?') {
            result = Match(S + 1, classEnd + 1);
            if (result)
                break;
            P = classEnd + 1;
            continue;
        }
        if (suffix == '+' || suffix == '*') {
            result = MaxExpand(suffix == '+' ? S + 1 : S, P, classEnd);
            break;
        }
        if (suffix == '-') {
            result = MinExpand(S, P, classEnd);
            break;
        }
        ++S;
        P = classEnd;
    }
    --fDepth;
    return result;
}

std::optional<size_t> TPatternMatcher::MaxExpand(size_t S, size_t P, size_t ClassEnd)
{
    size_t count = 0;
    while (SingleMatch(S + count, P, ClassEnd)) {
        ++count;
        Step();
    }
    // The longest repetition first, then one fewer at a time.
    for (;;) {
        if (const std::optional<size_t> end = Match(S + count, ClassEnd + 1))
            return end;
        if (count == 0)
            return std::nullopt;
        --count;
    }
}

std::optional<size_t> TPatternMatcher::MinExpand(size_t S, size_t P, size_t ClassEnd)
{
    for (;;) {
        if (const std::optional<size_t> end = Match(S, ClassEnd + 1))
            return end;
        if (!SingleMatch(S, P, ClassEnd))
            return std::nullopt;
        ++S;
    }
}

std::optional<size_t> TPatternMatcher::StartCapture(size_t S, size_t P, std::ptrdiff_t What)
{
    if (fLevel >= kMaxCaptures)
        Fail("too many captures");
    fCaptures[fLevel] = {S, What};
    ++fLevel;
    const std::optional<size_t> end = Match(S, P);
    if (!end)
        --fLevel;
    return end;
}

std::optional<size_t> TPatternMatcher::EndCapture(size_t S, size_t P)
{
    const int open = CaptureToClose();
    fCaptures[open].Length = std::ptrdiff_t(S - fCaptures[open].Start);
    const std::optional<size_t> end = Match(S, P);
    if (!end)
        fCaptures[open].Length = kUnfinished;
    return end;
}

int TPatternMatcher::CaptureToClose() const
{
    for (int level = fLevel - 1; level >= 0; --level)
        if (fCaptures[level].Length == kUnfinished)
            return level;
    Fail("invalid pattern capture");
}

std::optional<size_t> TPatternMatcher::MatchBalance(size_t S, size_t P)
{
    if (P + 1 >= fPattern.size())
        Fail("malformed pattern (missing arguments to '%b')");
    if (SubjectAt(S) != PatternAt(P))
        return std::nullopt;
    const unsigned char open = PatternAt(P), close = PatternAt(P + 1);
    int depth = 1;
    while (++S < fSubject.size()) {
        Step();
        const unsigned char c = SubjectAt(S);
        if (c == close) {
            if (--depth == 0)
                return S + 1;
        } else if (c == open) {
            ++depth;
        }
    }
    return std::nullopt;
}

std::optional<size_t> TPatternMatcher::MatchCapture(size_t S, unsigned char Digit)
{
    const int index = Digit - '1';
    if (index < 0 || index >= fLevel || fCaptures[index].Length == kUnfinished)
        Fail("invalid capture index %" + std::to_string(index + 1));
    // A position capture has no text and matches nothing.
    const auto length = static_cast<size_t>(fCaptures[index].Length);
    Step(fCaptures[index].Length > 0 ? length / kBytesPerStep : 0);
    if (fSubject.size() - S >= length && std::memcmp(fSubject.data() + fCaptures[index].Start, fSubject.data() + S, length) == 0)
        return S + length;
    return std::nullopt;
}

bool IsPlainPattern(std::string_view Pattern)
{
    return Pattern.find_first_of(std::string_view("^$*+?.([%-", 10)) == std::string_view::npos;
}

std::optional<size_t> FindPlainText(std::string_view Subject, size_t From, std::string_view Needle,
                                    const std::function<void()>& Look)
{
    if (Needle.empty())
        return From;
    // Each part is searched for the matches that begin in it.
    const size_t chunk = std::max(kPlainChunk, Needle.size());
    for (size_t at = From; at < Subject.size() && Subject.size() - at >= Needle.size(); at += chunk) {
        const size_t span = std::min(Subject.size() - at, chunk + Needle.size() - 1);
        if (const void* found = memmem(Subject.data() + at, span, Needle.data(), Needle.size()))
            return size_t(static_cast<const char*>(found) - Subject.data());
        if (Look)
            Look();
    }
    return std::nullopt;
}
