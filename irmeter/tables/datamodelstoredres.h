#ifndef DATAMODELSTOREDRES_H
#define DATAMODELSTOREDRES_H

#include "datamodelres.h"
#include "storedmodel.h"

// RES records read from the tester's memory; only Date/Time shows "-".
class DataModelStoredRES : public StoredModel<DataModelRES>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDRES_H
