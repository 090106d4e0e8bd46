#pragma once
// CProjectRowsView: the list a saved project's window shows, one line per
// row: section headings in the emphasized font, the rows of a section
// indented beneath. It fills the window's content and follows its size. The
// window's view manager owns it; it takes no focus.

#include "windows/CView.h"

#include <string>
#include <vector>

class CProjectRowsView : public CView {
public:
    struct Row {
        std::string text;
        bool heading;
    };

    CProjectRowsView(CWindow* window, std::vector<Row> rows);
    const std::vector<Row>& GetRows() const { return fRows; }

    void Draw(CGContextRef context) override;
    bool DrawsOwnBackground() override { return true; }
    void Layout() override;

private:
    std::vector<Row> fRows;
};
