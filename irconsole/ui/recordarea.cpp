/*
 * Creates the table, recorder, dialogs, actions and sampling timer in every case. The record bar,
 * grid, chart and menus are created only for the places the form supplies. Each created widget is
 * fitted into its place with a margin-free layout, and the links that need no form handler are
 * made here.
 */
#include "recordarea.h"

#include "consoledialogs.h"
#include "consolemenus.h"
#include "consoleplotinclude.h"
#include "readingchart.h"
#include "readinggrid.h"
#include "readingrecorder.h"
#include "readingtable.h"
#include "recordactions.h"
#include "recordbar.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

namespace {

void fillPlace(QWidget *place, QWidget *content)
{
    // A margin-free layout makes the content fill its place and follow the place's size.
    auto *layout = new QVBoxLayout(place);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(content);
}

} // namespace

RecordArea::RecordArea(const Places &places, QObject *parent)
    : QObject(parent), m_dialogs(new ConsoleDialogs(places.form)), m_table(new ReadingTable(this)),
      m_recorder(new ReadingRecorder(m_table, this)),
      m_actions(new RecordActions(m_table, m_recorder, m_dialogs, this)),
      m_sampInterTime(new QTimer(this))
{
    if (places.recordBar) {
        m_recordBar = new RecordBar(places.recordBar);
        fillPlace(places.recordBar, m_recordBar);
        // The recorder takes the switches' current states first, because toggled only fires on
        // later changes.
        m_recorder->setRepeat(m_recordBar->repeatSet()->isChecked());
        m_recorder->setIntervalEnabled(m_recordBar->recordSI()->isChecked());
        m_recorder->setIntervalText(m_recordBar->recordSITime()->text());
        connect(m_recordBar->repeatSet(), &QCheckBox::toggled, m_recorder,
                &ReadingRecorder::setRepeat);
        connect(m_recordBar->recordSI(), &QCheckBox::toggled, m_recorder,
                &ReadingRecorder::setIntervalEnabled);
    }
    if (places.grid) {
        m_grid = new ReadingGrid(m_table, places.grid);
        fillPlace(places.grid, m_grid);
    }
    if (places.chartBar) {
        QWidget *surface = places.surface ? places.surface : places.chartBar;
        m_chart = new ReadingChart(m_dialogs, surface, places.chartBar);
        fillPlace(places.chartBar, m_chart);
        m_chart->setForm(places.form);
        if (places.chart) {
            // The plot takes over the geometry of the form's chart placeholder. The placeholder is
            // then hidden so only the plot shows there.
            m_chart->plot()->setGeometry(places.chart->geometry());
            places.chart->hide();
        }
        m_chart->plot()->show();
        m_actions->setChart(m_chart);
        connect(m_recorder, &ReadingRecorder::recordedWithUnit, m_chart,
                [this](int, const QString &value, const QString &unit) {
                    // The reading's index is not used. Readings that give no point are dropped by
                    // addReading.
                    m_chart->addReading(value, unit);
                });
    }
    // Menus are filled only when both menus are given.
    if (places.fileMenu && places.recordMenu) {
        m_menus = ConsoleMenus::fill(places.fileMenu, places.recordMenu);
        connect(m_menus, &ConsoleMenus::limitChosen, m_recorder, &ReadingRecorder::setRecordLimit);
    }
    m_sampInterTime->setObjectName(QStringLiteral("SampInterTime"));
    // The timer is only named and set to one second here; it is not started.
    m_sampInterTime->setInterval(1000);
}

RecordArea::~RecordArea()
{
    // The table, recorder, actions and timer are children of this object and go with it; the
    // dialogs object is deleted explicitly.
    delete m_dialogs;
}
