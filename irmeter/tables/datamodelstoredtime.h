#ifndef DATAMODELSTOREDTIME_H
#define DATAMODELSTOREDTIME_H

#include "datamodeltime.h"
#include "storedmodel.h"

// Time records read from the tester's memory. The tester keeps no date and
// no set duration for them: Date/Time and Time-Set (5) show "-".
class DataModelStoredTime : public StoredModel<DataModelTime, 5>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDTIME_H
