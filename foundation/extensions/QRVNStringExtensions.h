#pragma once
// String and path helpers: safe file names, unique incremented names ("Patch", "Patch 2", "Patch 3") and
// path building. Stateless; any thread.

#include <QString>

#include <functional>
#include <optional>

class QRVNStringExtensions {
public:
    // What a uniqueness test answers for a candidate.
    enum class Verdict { TryNext = 0, Accept = 1, GiveUp = 2 };
    using Test = std::function<int(const QString& candidate)>;           // 0 try next, 1 accept, 2 (or other) give up
    using Increment = std::function<QString(const QString& candidate, qsizetype index)>;

    // Every "/" and ":" removed; an empty result becomes "file"; 256 or more UTF-16 units are cut to 255
    // (one fewer when the cut would split a surrogate pair).
    static QString filenameSafe(const QString& name);

    // Starting with the name itself, tests candidates until the test accepts (the candidate) or gives up
    // (none); each rejected candidate is replaced by increment(candidate, index), index counting from 0.
    static std::optional<QString> uniqueIncremented(const QString& name, const Increment& increment, const Test& test);
    // The same with the numbering increment: "Patch" -> "Patch 2" -> "Patch 3"; "Take 09" -> "Take 10".
    static std::optional<QString> uniqueIncremented(const QString& name, const Test& test);
    // The numbering increment: a last space-separated piece of plain digits is counted up by one; any other
    // name gets " 2" appended ("Patch -1" -> "Patch -1 2", "Mix 1.5" -> "Mix 1.5 2").
    static QString incrementedName(const QString& name);

    // folder/name.extension (no dot when the extension is empty).
    static QString filePathForFolder(const QString& folder, const QString& name, const QString& extension);
};
