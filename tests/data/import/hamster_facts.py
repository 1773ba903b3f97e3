# Writes hamster facts through hamster's own storage code into $XDG_DATA_HOME/hamster, then
# prints hamster's own total (seconds) of the finished facts in March 2024.
from hamster.storage import db
from hamster.lib.fact import Fact
from hamster.lib.datetime import datetime as D

storage = db.Storage()


def add(text, start, end):
    fact = Fact.parse(text)
    fact.start_time = start
    fact.end_time = end
    storage.add_fact(fact)


add("Écriture@Büro", D(2024, 3, 29, 10, 0), D(2024, 3, 29, 11, 30))
add("coding session@deep work", D(2024, 3, 30, 23, 0), D(2024, 3, 31, 4, 0))  # summer time
add("no category", D(2024, 3, 28, 22, 0), D(2024, 3, 29, 0, 45))  # over midnight
add("running@deep work", D(2024, 4, 1, 9, 0), None)
total = sum(f.delta.total_seconds() for f in storage.get_facts(D(2024, 3, 1), D(2024, 3, 31, 23, 59))
            if f.end_time)
print(int(total))
