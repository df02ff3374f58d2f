#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// Lua 5.3's patterns (string.find, match, gmatch, gsub) over bytes, with Lua's results and error
// texts, and one difference: matching a pattern can take exponential time (a pattern of n
// "a*" before a "b" against n letters a), so every few thousand steps the matcher calls Look,
// which may end the work by throwing. Look is never called while nothing runs long.
class TPatternMatcher {
public:
    static constexpr int kMaxCaptures = 32;
    // A capture's length while its ")" has not been met, and the length of a position capture.
    static constexpr std::ptrdiff_t kUnfinished = -1;
    static constexpr std::ptrdiff_t kPosition = -2;

    // A malformed pattern or a capture that cannot be handed out; What is Lua's own text.
    struct TError {
        std::string What;
    };
    struct TCapture {
        size_t Start;
        std::ptrdiff_t Length;
    };

    // Pattern without the anchor "^", which only the callers know how to treat.
    TPatternMatcher(std::string_view Subject, std::string_view Pattern, std::function<void()> Look);

    // The end of the match that begins at From, or nothing; the captures of that match follow.
    std::optional<size_t> MatchAt(size_t From);
    int Level() const { return fLevel; }
    const TCapture& Capture(int Index) const { return fCaptures[Index]; }
    std::string_view Subject() const { return fSubject; }
    // Counts units of work for Look, also work that is not matching (a walk through the subject).
    void Step(size_t Units = 1);

private:
    unsigned char SubjectAt(size_t At) const;
    unsigned char PatternAt(size_t At) const;
    size_t ClassEnd(size_t P);
    bool MatchBracketClass(unsigned char C, size_t P, size_t ClassLast);
    bool SingleMatch(size_t S, size_t P, size_t ClassEnd);
    std::optional<size_t> Match(size_t S, size_t P);
    std::optional<size_t> MaxExpand(size_t S, size_t P, size_t ClassEnd);
    std::optional<size_t> MinExpand(size_t S, size_t P, size_t ClassEnd);
    std::optional<size_t> StartCapture(size_t S, size_t P, std::ptrdiff_t What);
    std::optional<size_t> EndCapture(size_t S, size_t P);
    std::optional<size_t> MatchBalance(size_t S, size_t P);
    std::optional<size_t> MatchCapture(size_t S, unsigned char Digit);
    int CaptureToClose() const;

    std::string_view fSubject;
    std::string_view fPattern;
    std::function<void()> fLook;
    uint64_t fSteps = 0;
    uint64_t fNextLook = 0;
    int fDepth = 0;
    int fLevel = 0;
    TCapture fCaptures[kMaxCaptures];
};

// Whether a pattern has none of the characters that make it more than a plain text.
bool IsPlainPattern(std::string_view Pattern);
// The first place at or after From where Needle stands in Subject, found in time linear in the
// subject's length; Look is called between parts of a long subject.
std::optional<size_t> FindPlainText(std::string_view Subject, size_t From, std::string_view Needle,
                                    const std::function<void()>& Look);
