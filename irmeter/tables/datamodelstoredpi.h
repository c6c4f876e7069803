#ifndef DATAMODELSTOREDPI_H
#define DATAMODELSTOREDPI_H

#include "datamodelpi.h"
#include "storedmodel.h"

// PI records read from the tester's memory. The tester keeps no date and no
// set times for them: Date/Time, Time-Set1 (7) and Time-Set2 (8) show "-".
class DataModelStoredPI : public StoredModel<DataModelPI, 7, 8>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDPI_H
