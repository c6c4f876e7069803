#ifndef DATAMODELSTOREDIR_H
#define DATAMODELSTOREDIR_H

#include "datamodelir.h"
#include "storedmodel.h"

// IR records read from the tester's memory; only Date/Time shows "-".
class DataModelStoredIR : public StoredModel<DataModelIR>
{
    Q_OBJECT
public:
    using StoredModel::StoredModel;
};

#endif // DATAMODELSTOREDIR_H
