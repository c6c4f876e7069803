#ifndef DATAMODELSTOREDVOLT_H
#define DATAMODELSTOREDVOLT_H

#include "datamodelvolt.h"
#include "storedmodel.h"

// VOLT records read from the tester's memory; only Date/Time shows "-".
class DataModelStoredVOLT : public StoredModel<DataModelVOLT>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDVOLT_H
