#pragma once
// The large accounts the screen benchmarks run on, seeded into a bench stack: a journal of thousands of
// entries in notebooks, years of activity, a busy community feed, a planner full of tasks. Each returns
// false (after printing why) when the stack refused.

#include "bench_stack.h"

#include <QJsonObject>
#include <QString>
#include <QStringList>

namespace veloria::bench {

// Runs one SQL statement as the database owner; prints psql's error on failure.
bool psql(const BenchStack &stack, const QString &sql);

// n words of a small vocabulary, different for each seed: entry text the journal search can match.
QString words(int n, int seed);

// Entries of a few hundred words (some bold) for the signed-in user, in `notebooks` notebooks named
// "Notebook 0".., stored through the data API in batches.
void seedJournal(const QString &userId, int entries, int notebooks);

// Members signed up through the auth service, with profiles named "Member 1".. and e-mails
// bench-<tag>-<i>@example.test (password "bench pass") and the given user metadata, member 0 first.
QStringList signUpMembers(const BenchStack &stack, const QString &tag, int count,
                          const QJsonObject &metadata = {});

// A feed of `posts` posts by the members (the newest a minute apart, each ending in the tag), each liked by
// likesPerPost members and with commentsPerPost comments, plus one deleted comment in ten (not counted).
bool seedFeed(const BenchStack &stack, const QStringList &members, const QString &tag, int posts,
              int likesPerPost, int commentsPerPost);

// Activity rows spread evenly over the last `days` days (several kinds).
bool seedActivity(const BenchStack &stack, const QString &userId, int rows, int days);

// Tasks on the days around today, a third of them done.
bool seedTasks(const BenchStack &stack, const QString &userId, int tasks);

} // namespace veloria::bench
