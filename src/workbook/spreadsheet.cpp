/*
 * Keeps one workbook and shows it in a grid built lazily: grid() creates the view and its model on
 * the first show or request, and replace brackets each load with the model's begin and end so a
 * built grid follows the new workbook. changes_ rises once per load that returns and once per
 * dataChanged from the model.
 */
#include "workbook/spreadsheet.h"

#include <QVBoxLayout>

#include "platform/paths.h"
#include "workbook/grid_model.h"

namespace workbook {

namespace {
// Builds the grid when it first shows.
class SpreadsheetWidget : public QWidget {
public:
    explicit SpreadsheetWidget(Spreadsheet* owner) : owner_(owner) {
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
    }

protected:
    void showEvent(QShowEvent*) override { owner_->grid(); }

private:
    Spreadsheet* owner_;
};
}  // namespace

Spreadsheet::Spreadsheet() : Spreadsheet(Workbook()) {}

Spreadsheet::Spreadsheet(Workbook design)
    : ui::Control(new SpreadsheetWidget(this)), workbook_(std::move(design)) {}

Spreadsheet::~Spreadsheet() {
    // The view goes before the workbook it shows.
    delete grid_.data();
}

void Spreadsheet::replace(const std::function<void()>& load) {
    if (model_) model_->beginReplace();
    try {
        load();
    } catch (...) {
        // A throwing load still ends the replace, so the model is not left mid-replace, and
        // changes_ stays as it was.
        if (model_) model_->endReplace();
        throw;
    }
    ++changes_;
    if (model_) {
        model_->endReplace();
        // The new active sheet brings its own sizes.
        grid_->applySizes(workbook_.activeSheet());
    }
}

void Spreadsheet::setXMLURL(const QString& path) {
    replace([&] { workbook_.load(ui::programPath(path)); });
    // Set only after the load returns, so a throw keeps the old path.
    xmlUrl_ = path;
}

void Spreadsheet::setXML(const QByteArray& bytes, const QString& path) {
    replace([&] { workbook_.loadFromBytes(bytes, ui::programPath(path)); });
    xmlUrl_ = path;
}

void Spreadsheet::setWorkbook(Workbook workbook) {
    replace([&] { workbook_ = std::move(workbook); });
}

void Spreadsheet::exportWorkbook(const QString& fileName) const {
    workbook_.exportTo(ui::programPath(fileName));
}

GridView& Spreadsheet::grid() {
    if (!grid_) {
        grid_ = new GridView(widget());
        model_ = new GridModel(workbook_, grid_.data());
        // The model tells a cell only where the operator's write changed it.
        QObject::connect(model_, &QAbstractItemModel::dataChanged, grid_.data(), [this] { ++changes_; });
        grid_->setModel(model_);
        grid_->applySizes(workbook_.activeSheet());
        widget()->layout()->addWidget(grid_.data());
    }
    return *grid_;
}

void Spreadsheet::commitEdit() {
    // Without a grid no edit can be pending, so nothing is done.
    if (grid_) grid_->commitPendingEdit();
}

}  // namespace workbook
