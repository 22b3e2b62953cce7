-- Change capture for realtime subscribers: every table of the supabase_realtime publication gets an
-- AFTER ROW trigger that announces the change with pg_notify on channel 'veloria_realtime'. Notifications
-- are delivered at commit, so rolled-back changes never reach anyone. Safe to run on every start.

create schema if not exists realtime;

-- Trigger arguments are the table's primary-key columns. The message carries the key (values as text, so
-- large integers survive JSON readers), the old row's key, and the new row. A deleted row's other columns
-- never leave the database: nobody's right to read them can be checked any more. A row too large for one
-- notification goes out without it; the server reads it back by key.
create or replace function realtime.capture_change() returns trigger
language plpgsql
set search_path = ''
as $$
declare
    rec jsonb;
    old_rec jsonb;
    key jsonb := '{}';
    old_key jsonb := '{}';
    col text;
    message jsonb;
    payload text;
begin
    if tg_op <> 'DELETE' then
        rec := pg_catalog.to_jsonb(new);
    end if;
    if tg_op <> 'INSERT' then
        old_rec := pg_catalog.to_jsonb(old);
    end if;
    if tg_nargs > 0 then
        foreach col in array tg_argv loop
            key := key || pg_catalog.jsonb_build_object(col, coalesce(rec, old_rec) ->> col);
            if old_rec is not null then
                old_key := old_key || pg_catalog.jsonb_build_object(col, old_rec -> col);
            end if;
        end loop;
    end if;
    message := pg_catalog.jsonb_build_object(
        'schema', tg_table_schema,
        'table', tg_table_name,
        'type', tg_op,
        'commit_timestamp',
        pg_catalog.to_char(pg_catalog.clock_timestamp() at time zone 'UTC', 'YYYY-MM-DD"T"HH24:MI:SS.US"Z"'),
        'key', key);
    if old_rec is not null then
        message := message || pg_catalog.jsonb_build_object('old_record', old_key);
    end if;
    payload := (message || pg_catalog.jsonb_strip_nulls(pg_catalog.jsonb_build_object('row', rec)))::text;
    if pg_catalog.octet_length(payload) > 7900 then
        payload := (message || '{"oversized": true}'::jsonb)::text;
    end if;
    perform pg_catalog.pg_notify('veloria_realtime', payload);
    return null;
end
$$;

-- Puts the capture trigger on every ordinary table of the publication and takes it off tables that left.
create or replace function realtime.install_capture() returns void
language plpgsql
set search_path = ''
as $$
declare
    r record;
    keys text;
begin
    for r in
        select t.tgrelid::pg_catalog.regclass as rel
        from pg_catalog.pg_trigger t
        where t.tgname = 'veloria_realtime_capture'
          and not exists (select from pg_catalog.pg_publication_tables p
                          join pg_catalog.pg_namespace n on n.nspname = p.schemaname
                          join pg_catalog.pg_class c on c.relnamespace = n.oid and c.relname = p.tablename
                          where p.pubname = 'supabase_realtime' and c.oid = t.tgrelid)
    loop
        execute pg_catalog.format('drop trigger veloria_realtime_capture on %s', r.rel);
    end loop;

    for r in
        select c.oid, n.nspname, c.relname
        from pg_catalog.pg_publication_tables p
        join pg_catalog.pg_namespace n on n.nspname = p.schemaname
        join pg_catalog.pg_class c on c.relnamespace = n.oid and c.relname = p.tablename
        where p.pubname = 'supabase_realtime' and c.relkind = 'r'
    loop
        select pg_catalog.string_agg(pg_catalog.quote_literal(a.attname), ', '
                                     order by pg_catalog.array_position(i.indkey::int2[], a.attnum))
        into keys
        from pg_catalog.pg_index i
        join pg_catalog.pg_attribute a on a.attrelid = i.indrelid and a.attnum = any (i.indkey)
        where i.indrelid = r.oid and i.indisprimary;
        execute pg_catalog.format(
            'create or replace trigger veloria_realtime_capture'
            ' after insert or update or delete on %I.%I'
            ' for each row execute function realtime.capture_change(%s)',
            r.nspname, r.relname, coalesce(keys, ''));
    end loop;
end
$$;

-- The server checks each subscriber's right to a changed row itself (prepared probes, one round trip).
drop function if exists realtime.visible_to(pg_catalog.regclass, jsonb, jsonb);

create or replace function realtime.on_publication_change() returns event_trigger
language plpgsql
set search_path = ''
as $$
begin
    perform realtime.install_capture();
end
$$;

-- Tables added to the publication later (by a migration) get their trigger at once.
drop event trigger if exists veloria_realtime_publication;
create event trigger veloria_realtime_publication on ddl_command_end
    when tag in ('CREATE PUBLICATION', 'ALTER PUBLICATION')
    execute function realtime.on_publication_change();

select realtime.install_capture();

-- Every schema change is announced on 'veloria_schema' so the server's copy of the schema (the data API's
-- catalog) is reloaded before the next request, not only when a request names something unknown.
create or replace function realtime.announce_schema_change() returns event_trigger
language plpgsql
set search_path = ''
as $$
begin
    perform pg_catalog.pg_notify('veloria_schema', '');
end
$$;

drop event trigger if exists veloria_schema_changed;
create event trigger veloria_schema_changed on ddl_command_end
    execute function realtime.announce_schema_change();
drop event trigger if exists veloria_schema_dropped;
create event trigger veloria_schema_dropped on sql_drop
    execute function realtime.announce_schema_change();
