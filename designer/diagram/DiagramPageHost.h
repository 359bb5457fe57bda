#pragma once

// What the diagram page needs of the window that holds it: which drawing tool is down, where
// the title texts go, where edits are reported, and the owner texts that fill the target rows
// once. The picture window implements it with its tool buttons; tests with plain fields.

#include <QString>

namespace designer {

// The tool buttons form one exclusive group in which all may be up (None).
enum class DiagramTool { None, Select, Text, Line, Box, Point, Ground };

class DiagramPageHost {
public:
    virtual ~DiagramPageHost() = default;
    virtual DiagramTool ToolDown() const = 0;
    virtual void SetTitleData(const QString& target1, const QString& target2, const QString& date,
                              const QString& designer, const QString& drawingNumber) = 0;
    // One edit of the diagram: the configuration counts as changed.
    virtual void ConfigurationChanged() = 0;
    virtual QString OwnerName() const = 0;
    virtual QString OwnerAddress() const = 0;
};

} // namespace designer
