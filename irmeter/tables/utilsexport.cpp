#include "utils.h"

#include "csvexportjob.h"
#include "irmeterlogging.h"

#include <QAbstractTableModel>
#include <QDebug>
#include <QFile>
#include <QTextStream>

// Writes the model as CSV: the header texts, then one line per row, fields
// joined by "," without quoting, each line ended by a single LF. The result is
// true only when the file was opened and every byte reached it: a device that
// refuses the data (a full disk, a closed device) makes the export fail
// rather than leave a broken file behind a success message.
bool Utils::exportToCSV(QAbstractTableModel *model, const QString &fileName)
{
    if (!model)
        return false;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(irmExport) << "exportToCSV: cannot open" << fileName << file.errorString();
        return false;
    }

    QTextStream out(&file);
    out << CsvExportJob::headerLine(*model) << '\n';
    for (int r = 0; r < model->rowCount(); ++r)
        out << CsvExportJob::rowLine(*model, r) << '\n';

    out.flush();
    bool ok = out.status() == QTextStream::Ok;
    ok = file.flush() && ok;
    file.close();
    ok = ok && file.error() == QFileDevice::NoError;
    if (!ok)
        qCWarning(irmExport) << "exportToCSV: writing" << fileName
                             << "failed:" << file.errorString();
    return ok;
}
