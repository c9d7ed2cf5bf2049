#pragma once
// The bare Qt reference for the start-up figures: the main window as a plain Qt program would make it,
// read from a plan file (StartupPlan.txt) that holds what the main window shows at start: its menu,
// and its controls as the plain Qt widgets of the same kinds (a label as a QLabel with its text, a
// value box as one QLineEdit, a fader as a QSlider, a group box as a QGroupBox, a band table as one
// QTableWidget with its rows, a graph as one widget that paints itself ...), in the same tree, at the
// same places, shown or hidden as they are. Plain Qt only, so that the bare program links nothing of
// the editor.
//
// The plan file, one line a record, fields apart by tabs (a tab, a line feed or a backslash in a text
// as \t, \n, \\), '#' starting a comment line:
//   window  W H                           the client area's size
//   menu    DEPTH VISIBLE CAPTION         a menu item, depth first ("-": a separator)
//   item    KIND PARENT X Y W H VISIBLE TEXT
//                                         PARENT: the index of an earlier item, -1 the window
//   entry   TEXT                          the last item's next list entry or column title
//   row     CELL CELL ...                 the last item's next table row

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QTableWidget>
#include <QWidget>

#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace benchbare {

struct Item {
    std::string kind;
    int parent = -1;
    int x = 0, y = 0, w = 0, h = 0;
    bool visible = true;
    std::string text;                           // caption, edit text or a combo box's shown text
    std::vector<std::string> entries;           // a list's entries, a table's column titles
    std::vector<std::vector<std::string>> rows; // a table's cells
};

struct MenuEntry {
    int depth = 0; // 0: on the menu bar
    bool visible = true;
    std::string caption;
};

struct Plan {
    int width = 0, height = 0;
    std::vector<MenuEntry> menu;
    std::vector<Item> items;
};

inline std::string Escape(const std::string& s) {
    std::string out;
    for (char c : s) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else if (c != '\r')
            out += c;
    }
    return out;
}

inline std::vector<std::string> Fields(const std::string& line) {
    std::vector<std::string> out(1);
    for (size_t i = 0; i < line.size(); ++i) {
        const char c = line[i];
        if (c == '\t')
            out.emplace_back();
        else if (c == '\\' && i + 1 < line.size()) {
            const char n = line[++i];
            out.back() += n == 't' ? '\t' : n == 'n' ? '\n' : n;
        } else
            out.back() += c;
    }
    return out;
}

inline bool Write(const Plan& p, const std::string& path, const std::string& heading) {
    std::ofstream f(path);
    for (size_t at = 0; at < heading.size();) {
        const size_t end = heading.find('\n', at);
        f << "# " << heading.substr(at, end - at) << '\n';
        at = end == std::string::npos ? heading.size() : end + 1;
    }
    f << "window\t" << p.width << '\t' << p.height << '\n';
    for (const MenuEntry& m : p.menu)
        f << "menu\t" << m.depth << '\t' << m.visible << '\t' << Escape(m.caption) << '\n';
    for (const Item& i : p.items) {
        f << "item\t" << i.kind << '\t' << i.parent << '\t' << i.x << '\t' << i.y << '\t' << i.w << '\t'
          << i.h << '\t' << i.visible << '\t' << Escape(i.text) << '\n';
        for (const std::string& e : i.entries)
            f << "entry\t" << Escape(e) << '\n';
        for (const auto& row : i.rows) {
            f << "row";
            for (const std::string& cell : row)
                f << '\t' << Escape(cell);
            f << '\n';
        }
    }
    return static_cast<bool>(f);
}

inline bool Read(Plan& p, const std::string& path) {
    std::ifstream f(path);
    std::string line;
    bool sized = false;
    while (std::getline(f, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        const std::vector<std::string> v = Fields(line);
        const std::string& what = v[0];
        if (what == "window" && v.size() == 3) {
            p.width = std::stoi(v[1]);
            p.height = std::stoi(v[2]);
            sized = true;
        } else if (what == "menu" && v.size() == 4) {
            p.menu.push_back({std::stoi(v[1]), v[2] == "1", v[3]});
        } else if (what == "item" && v.size() == 9) {
            Item i;
            i.kind = v[1];
            i.parent = std::stoi(v[2]);
            i.x = std::stoi(v[3]);
            i.y = std::stoi(v[4]);
            i.w = std::stoi(v[5]);
            i.h = std::stoi(v[6]);
            i.visible = v[7] == "1";
            i.text = v[8];
            if (i.parent >= static_cast<int>(p.items.size()))
                return false;
            p.items.push_back(std::move(i));
        } else if (what == "entry" && v.size() == 2 && !p.items.empty()) {
            p.items.back().entries.push_back(v[1]);
        } else if (what == "row" && !p.items.empty()) {
            p.items.back().rows.emplace_back(v.begin() + 1, v.end());
        } else {
            return false;
        }
    }
    return sized;
}

// Items by kind, and the table rows, for the figures' heading.
inline std::map<std::string, int> KindCounts(const Plan& p) {
    std::map<std::string, int> counts;
    for (const Item& i : p.items) {
        ++counts[i.kind];
        if (!i.rows.empty())
            counts["table row"] += static_cast<int>(i.rows.size());
    }
    return counts;
}

// A control that paints itself (a graph, a meter scale, a picture, a shape): one widget that fills
// its rectangle.
class Painted : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(40, 60, 80));
        p.setPen(Qt::white);
        p.drawLine(0, height(), width(), 0);
    }
};

class Window : public QMainWindow {
public:
    explicit Window(const Plan& p) {
        // Depth first: an item with items of the next depth after it is a submenu.
        std::vector<QMenu*> open(1, nullptr); // the menu each depth adds to; [0] stands for the bar
        for (size_t k = 0; k < p.menu.size(); ++k) {
            const MenuEntry& m = p.menu[k];
            if (m.depth < 0 || m.depth >= static_cast<int>(open.size()))
                continue;
            open.resize(static_cast<size_t>(m.depth) + 1);
            const QString caption = QString::fromStdString(m.caption);
            const bool sub = k + 1 < p.menu.size() && p.menu[k + 1].depth == m.depth + 1;
            QAction* a = nullptr;
            if (m.depth == 0 && !sub) {
                a = menuBar()->addAction(caption);
            } else if (m.depth == 0) {
                QMenu* menu = menuBar()->addMenu(caption);
                open.push_back(menu);
                a = menu->menuAction();
            } else if (sub) {
                QMenu* menu = open.back()->addMenu(caption);
                open.push_back(menu);
                a = menu->menuAction();
            } else {
                a = m.caption == "-" ? open.back()->addSeparator() : open.back()->addAction(caption);
            }
            a->setVisible(m.visible);
        }
        auto* client = new QWidget(this);
        client->setFixedSize(p.width, p.height);
        setCentralWidget(client);
        FMade.reserve(p.items.size());
        for (const Item& i : p.items) {
            QWidget* parent =
                i.parent >= 0 && i.parent < static_cast<int>(FMade.size()) ? FMade[i.parent] : client;
            QWidget* w = Make(i, parent);
            w->setGeometry(i.x, i.y, i.w, i.h);
            w->setVisible(i.visible);
            FMade.push_back(w);
        }
    }
    // The widget made for the plan's item i.
    QWidget* Made(int i) const { return FMade.at(static_cast<size_t>(i)); }
    int paints = 0;
    std::function<void()> onFirstPaint;

protected:
    void paintEvent(QPaintEvent* e) override {
        QMainWindow::paintEvent(e);
        if (++paints == 1 && onFirstPaint)
            onFirstPaint();
    }

private:
    std::vector<QWidget*> FMade;
    static Qt::Orientation Along(const Item& i) { return i.w > i.h ? Qt::Horizontal : Qt::Vertical; }

    static QWidget* Make(const Item& i, QWidget* parent) {
        const QString text = QString::fromStdString(i.text);
        QStringList entries;
        for (const std::string& e : i.entries)
            entries << QString::fromStdString(e);
        if (i.kind == "label")
            return new QLabel(text, parent);
        if (i.kind == "button")
            return new QPushButton(text, parent);
        if (i.kind == "check")
            return new QCheckBox(text, parent);
        if (i.kind == "radio")
            return new QRadioButton(text, parent);
        if (i.kind == "slider")
            return new QSlider(Along(i), parent);
        if (i.kind == "progress") {
            auto* b = new QProgressBar(parent);
            b->setOrientation(Along(i));
            b->setTextVisible(false);
            return b;
        }
        if (i.kind == "edit")
            return new QLineEdit(text, parent);
        if (i.kind == "combo" || i.kind == "editcombo") {
            auto* c = new QComboBox(parent);
            c->setEditable(i.kind == "editcombo");
            c->addItems(entries);
            c->setCurrentText(text);
            return c;
        }
        if (i.kind == "list") {
            auto* l = new QListWidget(parent);
            l->addItems(entries);
            return l;
        }
        if (i.kind == "memo")
            return new QPlainTextEdit(text, parent);
        if (i.kind == "group")
            return new QGroupBox(text, parent);
        if (i.kind == "table") {
            const int columns =
                i.rows.empty() ? static_cast<int>(entries.size()) : static_cast<int>(i.rows[0].size());
            auto* t = new QTableWidget(static_cast<int>(i.rows.size()), columns, parent);
            t->verticalHeader()->hide();
            if (entries.isEmpty())
                t->horizontalHeader()->hide();
            else
                t->setHorizontalHeaderLabels(entries);
            for (size_t r = 0; r < i.rows.size(); ++r)
                for (size_t c = 0; c < i.rows[r].size(); ++c)
                    t->setItem(static_cast<int>(r), static_cast<int>(c),
                               new QTableWidgetItem(QString::fromStdString(i.rows[r][c])));
            return t;
        }
        if (i.kind == "panel") {
            auto* f = new QFrame(parent);
            f->setFrameShape(QFrame::StyledPanel);
            return f;
        }
        return new Painted(parent);
    }
};

} // namespace benchbare
