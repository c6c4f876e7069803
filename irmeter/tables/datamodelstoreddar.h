#ifndef DATAMODELSTOREDDAR_H
#define DATAMODELSTOREDDAR_H

#include "datamodeldar.h"
#include "storedmodel.h"

// DAR records read from the tester's memory. The tester keeps no date and no
// set times for them: Date/Time, Time-Set1 (7) and Time-Set2 (8) show "-".
class DataModelStoredDAR : public StoredModel<DataModelDAR, 7, 8>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDDAR_H
